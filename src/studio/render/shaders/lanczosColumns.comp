#version 450
// The second half of the Lanczos (a = 3) reduction: each column of the row pass shrunk to the
// target height, edges clamped, written as 32-bit premultiplied BGRA words. The lobes can
// overshoot: colour is held within its alpha.
layout(local_size_x = 8, local_size_y = 8) in;

layout(std430, binding = 0) readonly buffer Rows { vec4 rows[]; };
layout(std430, binding = 1) writeonly buffer Target { uint target[]; };

layout(push_constant) uniform Sizes {
    uint width;
    uint sourceHeight;
    uint height;
} sizes;

const float PI = 3.14159265358979;

float lanczos3(float x) {
    x = abs(x);
    if (x < 1e-5) return 1.0;
    if (x >= 3.0) return 0.0;
    float px = PI * x;
    return 3.0 * sin(px) * sin(px / 3.0) / (px * px);
}

void main() {
    uvec2 at = gl_GlobalInvocationID.xy;
    if (at.x >= sizes.width || at.y >= sizes.height) return;
    float scale = float(sizes.height) / float(sizes.sourceHeight);
    float center = (float(at.y) + 0.5) / scale;
    float support = 3.0 / scale;
    int first = int(floor(center - support));
    int last = int(ceil(center + support));
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int y = first; y <= last; ++y) {
        float weight = lanczos3((float(y) + 0.5 - center) * scale);
        if (weight == 0.0) continue;
        int clamped = clamp(y, 0, int(sizes.sourceHeight) - 1);
        sum += weight * rows[uint(clamped) * sizes.width + at.x];
        total += weight;
    }
    vec4 value = sum / total;
    float alpha = clamp(value.a, 0.0, 1.0);
    target[at.y * sizes.width + at.x] = packUnorm4x8(vec4(clamp(value.rgb, vec3(0.0), vec3(alpha)), alpha));
}

#version 450
// The first half of a Lanczos (a = 3) reduction: each row shrunk to the target width, edges
// clamped. Reads 32-bit premultiplied BGRA words, writes one vec4 per pixel for the columns.
layout(local_size_x = 8, local_size_y = 8) in;

layout(std430, binding = 0) readonly buffer Source { uint source[]; };
layout(std430, binding = 1) writeonly buffer Rows { vec4 rows[]; };

layout(push_constant) uniform Sizes {
    uint sourceWidth;
    uint sourceHeight;
    uint width;  // the target width; the height stays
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
    if (at.x >= sizes.width || at.y >= sizes.sourceHeight) return;
    float scale = float(sizes.width) / float(sizes.sourceWidth);
    float center = (float(at.x) + 0.5) / scale;
    float support = 3.0 / scale;
    int first = int(floor(center - support));
    int last = int(ceil(center + support));
    vec4 sum = vec4(0.0);
    float total = 0.0;
    uint row = at.y * sizes.sourceWidth;
    for (int x = first; x <= last; ++x) {
        float weight = lanczos3((float(x) + 0.5 - center) * scale);
        if (weight == 0.0) continue;
        int clamped = clamp(x, 0, int(sizes.sourceWidth) - 1);
        sum += weight * unpackUnorm4x8(source[row + uint(clamped)]);
        total += weight;
    }
    rows[at.y * sizes.width + at.x] = sum / total;
}

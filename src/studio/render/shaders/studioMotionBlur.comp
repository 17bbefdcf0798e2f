#version 450
// The screen layer of one frame: the backdrop, then the screen picture scaled into each sample
// rectangle in turn, sample i (from 1) at opacity 1/i over what is there, so that n samples
// leave their equal-weight average; all of it within the card's mask. One invocation per
// destination pixel. Pixels are 32-bit premultiplied BGRA words (blue in the low byte).
layout(local_size_x = 8, local_size_y = 8) in;

layout(std430, binding = 0) readonly buffer Source { uint source[]; };
layout(std430, binding = 1) readonly buffer Backdrop { uint backdrop[]; };
layout(std430, binding = 2) readonly buffer Clip { uint clip[]; };
layout(std430, binding = 3) writeonly buffer Destination { uint destination[]; };
// minX, minY, width, height in destination pixels, y down.
layout(std430, binding = 4) readonly buffer Rects { vec4 rects[]; };

layout(push_constant) uniform Sizes {
    uint count;
    uint sourceWidth;
    uint sourceHeight;
    uint width;
    uint height;
} sizes;

vec4 texel(int x, int y) {
    x = clamp(x, 0, int(sizes.sourceWidth) - 1);
    y = clamp(y, 0, int(sizes.sourceHeight) - 1);
    return unpackUnorm4x8(source[uint(y) * sizes.sourceWidth + uint(x)]);
}

// Bilinear, clamped to the edge; `p` in source pixels, texel centres at half-integers.
vec4 bilinear(vec2 p) {
    p -= 0.5;
    vec2 base = floor(p);
    vec2 t = p - base;
    ivec2 i = ivec2(base);
    vec4 top = mix(texel(i.x, i.y), texel(i.x + 1, i.y), t.x);
    vec4 bottom = mix(texel(i.x, i.y + 1), texel(i.x + 1, i.y + 1), t.x);
    return mix(top, bottom, t.y);
}

void main() {
    uvec2 at = gl_GlobalInvocationID.xy;
    if (at.x >= sizes.width || at.y >= sizes.height) return;
    uint index = at.y * sizes.width + at.x;
    vec4 result = unpackUnorm4x8(backdrop[index]);
    float mask = unpackUnorm4x8(clip[index]).a;
    if (mask > 0.0) {
        vec2 pixel = vec2(at);
        vec2 sourceSize = vec2(sizes.sourceWidth, sizes.sourceHeight);
        for (uint i = 0u; i < sizes.count; ++i) {
            vec4 r = rects[i];
            // The share of this pixel the rectangle covers, for soft edges.
            vec2 covered = clamp(min(pixel + 1.0, r.xy + r.zw) - max(pixel, r.xy), 0.0, 1.0);
            float coverage = covered.x * covered.y * mask;
            if (coverage <= 0.0) continue;
            vec2 uv = (pixel + 0.5 - r.xy) * sourceSize / r.zw;
            vec4 s = bilinear(uv) * (coverage / float(i + 1u));
            result = s + result * (1.0 - s.a);
        }
    }
    destination[index] = packUnorm4x8(result);
}

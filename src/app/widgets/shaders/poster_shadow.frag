#version 440
// A soft shadow of the layer's shape: its alpha blurred with a Gaussian
// (13 × 13 taps, sigma in pixels of the layer), painted in one colour.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // One pixel of the layer, in texture coordinates.
    vec2 texel;
    float sigma;
    vec4 color;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    float total = 0.0;
    float alpha = 0.0;
    for (int y = -6; y <= 6; ++y) {
        for (int x = -6; x <= 6; ++x) {
            vec2 offset = vec2(float(x), float(y)) * (sigma / 3.0);
            float weight = exp(-dot(offset, offset) / (2.0 * sigma * sigma));
            alpha += texture(source, qt_TexCoord0 + offset * texel).a * weight;
            total += weight;
        }
    }
    fragColor = color * (alpha / total) * qt_Opacity;
}

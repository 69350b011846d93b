#version 440
// The layer of a poster, cut to a rounded rectangle: full inside, nothing
// outside, one pixel of antialiased edge along the arcs.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // The item's size and corner radius, in pixels of the layer.
    vec2 size;
    float radius;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 halfSize = size * 0.5;
    vec2 fromCentre = abs(qt_TexCoord0 * size - halfSize);
    vec2 q = fromCentre - (halfSize - vec2(radius));
    float distance = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float coverage = clamp(0.5 - distance, 0.0, 1.0);
    fragColor = texture(source, qt_TexCoord0) * coverage * qt_Opacity;
}

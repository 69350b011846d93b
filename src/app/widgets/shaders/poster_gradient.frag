#version 440
// A linear gradient from the top-left to the bottom-right corner: the
// colour at a point follows its projection on the diagonal, so lines of one
// colour stand at right angles to it whatever the box's proportions.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // The item's size, in points.
    vec2 size;
    vec4 startColor;
    vec4 endColor;
};

void main()
{
    vec2 point = qt_TexCoord0 * size;
    float along = clamp(dot(point, size) / max(dot(size, size), 1.0), 0.0, 1.0);
    fragColor = mix(startColor, endColor, along) * qt_Opacity;
}

// Skin texels are either opaque or empty: the empty ones of the overlay layer let the layer
// beneath show, so they are dropped rather than blended.
#ifdef GL_ES
precision mediump int;
precision mediump float;
#endif

uniform sampler2D texture;

varying vec2 v_texcoord;

void main()
{
    vec4 colour = texture2D(texture, v_texcoord);
    if (colour.a < 0.1)
        discard;
    gl_FragColor = colour;
}

// The player model: every box is placed by its own model matrix, then seen through the camera.
#ifdef GL_ES
precision mediump int;
precision mediump float;
#endif

uniform mat4 mvp_matrix;
uniform mat4 model_matrix;

attribute vec4 a_position;
attribute vec2 a_texcoord;

varying vec2 v_texcoord;

void main()
{
    gl_Position = mvp_matrix * model_matrix * a_position;
    // The projection gives reversed depth (near is 1, far is 0); the depth test wants it the
    // usual way round, with the buffer cleared to 1.0 and GL_LESS.
    gl_Position.z = gl_Position.w - gl_Position.z;
    v_texcoord = a_texcoord;
}

/*
 * Compiles a vertex and a fragment stage, links them into a GL program and caches its uniform
 * locations by name. build() must succeed before use() or uniform() has a program to work on.
 * Stages compile one after the other, and the first failure's log reaches the caller through the
 * error string.
 */
#include "engine/render/GLShaderProgram.h"

#include <vector>

#include "engine/render/GL.h"
#include "engine/render/GraphicsDevice.h"

namespace engine {
namespace {

std::string infoLog(GLuint obj, bool program) {
    GLint len = 0;
    program ? glGetProgramiv(obj, GL_INFO_LOG_LENGTH, &len) : glGetShaderiv(obj, GL_INFO_LOG_LENGTH, &len);
    // The reported length counts the terminating zero and is 0 when there is no log. The one
    // zeroed byte kept as a minimum then yields an empty string.
    std::vector<char> buf(static_cast<size_t>(len > 1 ? len : 1));
    program ? glGetProgramInfoLog(obj, len, nullptr, buf.data())
            : glGetShaderInfoLog(obj, len, nullptr, buf.data());
    return std::string(buf.data());
}

GLuint compile(GLenum stage, const char* body, std::string* error) {
    const char* parts[2] = {GLShaderProgram::versionHeader(), body};
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (error)
            *error =
                (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + infoLog(s, false);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

const char* GLShaderProgram::versionHeader() {
#if defined(SIDESLIP_GL_DESKTOP)
    return "#version 330 core\n";
#else
    return "#version 300 es\nprecision mediump float;\n";
#endif
}

GLShaderProgram::~GLShaderProgram() {
    // Epoch 0 means no context exists, so no GL call may be made.
    if (program_ && GraphicsDevice::liveEpoch() != 0) glDeleteProgram(program_);
}

bool GLShaderProgram::build(const std::string& name, const char* vs, const char* fs, std::string* error) {
    std::string err;
    GLuint v = compile(GL_VERTEX_SHADER, vs, &err);
    // A failed vertex stage skips the fragment stage, so err still holds the first message.
    GLuint f = v ? compile(GL_FRAGMENT_SHADER, fs, &err) : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (error) *error = name + " " + err;
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The shaders stay attached, so GL only marks them here and frees them along with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error) *error = name + " link: " + infoLog(p, true);
        glDeleteProgram(p);
        return false;
    }
    program_ = p;
    // Locations belong to one linked program, so those cached earlier mean nothing for this one.
    uniforms_.clear();
    return true;
}

void GLShaderProgram::use() const {
    glUseProgram(program_);
}

int GLShaderProgram::uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    int loc = glGetUniformLocation(program_, name);
    // A -1 is cached too, so an absent uniform is looked up only once.
    uniforms_.emplace(name, loc);
    return loc;
}

} // namespace engine

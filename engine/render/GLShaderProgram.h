#pragma once
// A linked GLSL program with its uniform locations looked up once. Sources are written without a
// #version line; build() prefixes the one the context wants (330 core, or 300 es on GL ES).

#include <string>
#include <unordered_map>

namespace engine {

class GLShaderProgram {
public:
    GLShaderProgram() = default;
    ~GLShaderProgram();
    GLShaderProgram(const GLShaderProgram&) = delete;
    GLShaderProgram& operator=(const GLShaderProgram&) = delete;

    // Needs a current context. False with *error set when a stage does not compile or link.
    bool build(const std::string& name, const char* vertexSource, const char* fragmentSource,
               std::string* error);
    void use() const;
    // -1 for a uniform the program does not have (setting it is then a no-op in GL).
    int uniform(const char* name);
    unsigned id() const { return program_; }

    // The #version header for this context.
    static const char* versionHeader();

private:
    unsigned program_ = 0;
    std::unordered_map<std::string, int> uniforms_;
};

} // namespace engine

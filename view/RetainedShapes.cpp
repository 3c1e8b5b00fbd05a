#include "view/RetainedShapes.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/CurrentGLContext.h"
#include "playback/SimFrame.h"
#include "scene/Primitives.h"
#include "scene/Scene.h"

namespace {

enum : GLuint { kFloorList, kJointList, kListCount };

// What each context this thread has drawn with keeps. A context's lists go with it; when a
// later context comes back with the same identity, its missing lists give it away.
struct ContextLists {
    const void* context;
    GLuint first;
    PFNGLBLITFRAMEBUFFERPROC blit;  // null: the context has none
};
thread_local std::vector<ContextLists> t_lists;
constexpr std::size_t kContextsKept = 8;

bool ListsExist(GLuint first) {
    for (GLuint i = 0; i < kListCount; ++i)
        if (glIsList(first + i) != GL_TRUE) return false;
    return true;
}

GLuint CompileLists() {
    const GLuint first = glGenLists(kListCount);
    if (first == 0) return 0;
    glNewList(first + kFloorList, GL_COMPILE);
    DrawFloor(kFloorHeight);
    glEndList();
    glNewList(first + kJointList, GL_COMPILE);
    DrawJoint(kJointSides);
    glEndList();
    return first;
}

// Framebuffer blits came with OpenGL 3.0, and before it with an extension.
PFNGLBLITFRAMEBUFFERPROC BlitOfContext() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const int major = version != nullptr ? std::atoi(version) : 0;
    if (major >= 3)
        return reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(GLFunction("glBlitFramebuffer"));
    const bool has = extensions != nullptr && std::strstr(extensions, "GL_EXT_framebuffer_blit");
    if (!has) return nullptr;
    void* f = GLFunction("glBlitFramebufferEXT");
    return reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(f);
}

// The current context's record, made at its first use; null when its lists cannot be made.
const ContextLists* Current() {
    const void* context = CurrentGLContext();
    for (auto it = t_lists.begin(); it != t_lists.end(); ++it) {
        if (it->context != context) continue;
        if (ListsExist(it->first)) return &*it;
        t_lists.erase(it);
        break;
    }
    const GLuint first = CompileLists();
    if (first == 0) return nullptr;
    if (t_lists.size() == kContextsKept) t_lists.erase(t_lists.begin());
    t_lists.push_back({context, first, BlitOfContext()});
    return &t_lists.back();
}

GLuint Lists() {
    const ContextLists* current = Current();
    return current != nullptr ? current->first : 0;
}

}  // namespace

void CallFloor() {
    const GLuint first = Lists();
    if (first != 0)
        glCallList(first + kFloorList);
    else
        DrawFloor(kFloorHeight);
}

void DrawBodiesRetained(const SimFrame& record) {
    const GLuint first = Lists();
    DrawSceneBodiesWithJointList(record, first != 0 ? first + kJointList : 0);
}

bool CopyRegionExactly(int fromX, int y, int toX, int width, int height) {
    const ContextLists* current = Current();
    if (current == nullptr || current->blit == nullptr) return false;
    // The scissor box clips a blit's writes too.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    current->blit(fromX, y, fromX + width, y + height, toX, y, toX + width, y + height,
                  GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    return true;
}

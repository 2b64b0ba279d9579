/*
 * Draws a scene with instancing into an offscreen framebuffer, which can then be blitted to the
 * window or read back as pixels. Create compiles the programs; each frame then runs BeginFrame,
 * DrawScene and Present in that order, all on one current GL context. DrawScene paints the
 * background, finds the camera, sorts the objects into opaque batches, blended items and particle
 * sprites, uploads one instance buffer and draws in that order. State owns the GL names, the
 * meshes and textures made on first use, and the per-frame lists. BeginFrame's canvas fit and
 * DrawScene's view-projection stay behind for Project.
 */
#include "platform/gl/Renderer.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
// Must come before the GL header, which otherwise declares the function pointer types but not the
// functions called here.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/gl/Particles.h"

namespace velmora {

namespace {

// One set of shaders serves both APIs; only the version line and the precision that GL ES asks for differ.
#ifdef __EMSCRIPTEN__
constexpr const char* kShaderHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
// Compile passes this as the first of two source strings, because GLSL wants the version line
// ahead of everything else. The shader sources below therefore carry no version of their own.
constexpr const char* kShaderHeader = "#version 330 core\n";
#endif

// The angle is vertical, so a wider viewport shows more at the sides while the height seen stays
// the same.
constexpr float kFieldOfView = 60.0f;  ///< degrees, top to bottom of the canvas
constexpr float kNearClip = 0.3f;      ///< m
constexpr float kFarClip = 1000.0f;    ///< m
/// Where the camera stands, looking along +z, in a scene without one tagged "MainCamera".
constexpr Vec3 kDefaultEye{0.0f, 3.0f, -12.5f};
constexpr Vec3 kBackgroundTop{0.05f, 0.06f, 0.16f};
constexpr Vec3 kBackgroundBottom{0.16f, 0.08f, 0.2f};
/// The one directional light, falling from above the left shoulder of the player into the cabinet.
constexpr Vec3 kLightDirection{-0.32f, -0.77f, 0.56f};
// Added to the ambient term, so a lit channel can pass 1 and is then clamped by the 8-bit target.
// An upward face under full light would have red at 0.36 + 0.72 = 1.08 times its base colour.
constexpr Vec3 kLightColor{0.72f, 0.69f, 0.64f};
/// The ambient term: surfaces facing up take the sky's colour, those facing down the ground's.
constexpr Vec3 kSkyColor{0.36f, 0.37f, 0.45f};
constexpr Vec3 kGroundColor{0.16f, 0.14f, 0.16f};
/// The pictures the particle atlas is made of: its left and right cells.
constexpr std::string_view kParticleGlow = "glow";
constexpr std::string_view kParticleStar = "star_shape";

// Locations 0 to 3 advance per vertex and are set up in MeshOf; 4 to 13 advance per instance and
// are pointed by PointInstances. The link between them is the number alone, so a location changed
// here must change there too. The normal is not unit length after its matrix; the fragment shader
// normalizes it.
constexpr const char* kMeshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iMain;
layout(location = 9) in vec4 iEmission;
layout(location = 10) in vec4 iOffset;
layout(location = 11) in vec3 iNormal0;
layout(location = 12) in vec3 iNormal1;
layout(location = 13) in vec3 iNormal2;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out float vBlur;
out vec4 vColor;
out vec3 vEmission;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  vWorld = world.xyz;
  vUv = aUv + iOffset.xy;
  vBlur = iOffset.z;
  vColor = aColor * iMain;
  vEmission = iEmission.rgb;
  gl_Position = uViewProjection * world;
}
)";

// The smear averages six samples, from the current u back to the u of the last frame, so a step of
// 0.1 reads at offsets 0, 0.02, 0.04, 0.06, 0.08 and 0.1. Opaque draws cut out texels below half
// alpha and write alpha 1; blended draws keep their alpha for the blend. The normal is turned on
// back faces so that they would be lit from their own side.
constexpr const char* kMeshFragmentShader = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in float vBlur;
in vec4 vColor;
in vec3 vEmission;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCameraPosition;
uniform int uBlended;
out vec4 fragColor;
void main() {
  vec4 texel = texture(uTexture, vUv);
  // A strip that moved far since the last frame is smeared along its path, as a spinning reel looks.
  if (abs(vBlur) > 0.002) {
    for (int i = 1; i < 6; ++i) texel += texture(uTexture, vUv - vec2(vBlur * float(i) / 5.0, 0.0));
    texel /= 6.0;
  }
  if (uBlended == 0 && texel.a < 0.5) discard;
  vec4 base = texel * vColor;
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 l = -uLightDirection;
  float diffuse = max(dot(n, l), 0.0);
  vec3 v = normalize(uCameraPosition - vWorld);
  float specular = pow(max(dot(n, normalize(l + v)), 0.0), 40.0) * 0.35;
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 rgb = base.rgb * (ambient + uLightColor * diffuse) + uLightColor * specular + vEmission;
  fragColor = vec4(rgb, uBlended == 1 ? base.a : 1.0);
}
)";

// One triangle covers the viewport without a vertex buffer: vertex ids 0, 1 and 2 give corners
// (0,0), (2,0) and (0,2), hence clip positions (-1,-1), (3,-1) and (-1,3). Within the viewport
// vHeight runs from 0 at the bottom to 1 at the top.
constexpr const char* kBackgroundVertexShader = R"(
out float vHeight;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vHeight = corner.y;
  gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
}
)";

constexpr const char* kBackgroundFragmentShader = R"(
in float vHeight;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec4 fragColor;
void main() {
  fragColor = vec4(mix(uBottom, uTop, clamp(vHeight, 0.0, 1.0)), 1.0);
}
)";

// Ids 0 to 3 give the corners of a unit quad in strip order, turned by iSpin.x and spread along
// the camera's axes so that it faces the viewer. iSpin.y picks the atlas half: cell 0 reads u 0 to
// 0.5, cell 1 reads 0.5 to 1. The upper edge reads v = 0, the picture's first row.
constexpr const char* kParticleVertexShader = R"(
layout(location = 0) in vec4 iCentre;
layout(location = 1) in vec4 iColor;
layout(location = 2) in vec2 iSpin;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) - 0.5;
  float c = cos(iSpin.x);
  float s = sin(iSpin.x);
  vec2 turned = vec2(c * corner.x - s * corner.y, s * corner.x + c * corner.y);
  vec3 world = iCentre.xyz + (uRight * turned.x + uUp * turned.y) * iCentre.w;
  vUv = vec2((corner.x + 0.5 + iSpin.y) * 0.5, 0.5 - corner.y);
  vColor = iColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The colour leaves already multiplied by its alpha, which the GL_ONE source factor in
// DrawParticles counts on. Changing one without the other would darken or brighten the sprites'
// soft edges.
constexpr const char* kParticleFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  vec4 texel = texture(uAtlas, vUv);
  float a = texel.a * vColor.a;
  fragColor = vec4(texel.rgb * vColor.rgb * a, a);
}
)";

/// Per-instance data of the mesh shader, in the order of its instance attributes.
struct InstanceData {
  // Its four columns feed attributes 4 to 7; the last one holds the object's position, which
  // CollectRenderable also uses for the depth sort.
  glm::mat4 model;
  Color main;
  // The shader adds rgb after lighting and does not read alpha.
  Color emission;
  // x and y shift the texture coordinates, z is the u step since the last frame that drives the
  // smear, and w stays 0.
  glm::vec4 offset;
  glm::mat3 normal;  ///< the inverse transpose of the model's 3 x 3 part, worked out once per object
};

// Laid out for attributes 0 to 2 of the particle program. Create describes this layout to GL once,
// so a change of fields here must be followed there and in the shader.
struct ParticleData {
  glm::vec4 centre;  ///< xyz and size
  Color color;
  glm::vec2 spin;  ///< rotation, atlas cell
};

// A vao of 0 marks a name for which no mesh could be made; MeshOf keeps such entries so that the
// name is not asked for again.
struct GpuMesh {
  GLuint vao = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  GLsizei indexCount = 0;
};

// Returns the shader, which the caller must delete, or 0 with GL's log in outError. The log is cut
// to what fits in 1024 bytes including the terminator.
GLuint Compile(GLenum inKind, const char* inSource, std::string& outError) {
  const GLuint shader = glCreateShader(inKind);
  const char* parts[] = {kShaderHeader, inSource};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    outError = std::string("shader does not compile: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Returns the linked program, or 0 with outError set. A failed vertex shader skips the fragment
// one, so the message tells of the first failure.
GLuint Link(const char* inVertex, const char* inFragment, std::string& outError) {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, inVertex, outError);
  const GLuint fragment = vertex != 0 ? Compile(GL_FRAGMENT_SHADER, inFragment, outError) : 0;
  if (fragment == 0) {
    // Vertex is 0 when it was the one that failed; GL ignores deleting 0, so both failures can
    // share this path.
    glDeleteShader(vertex);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Deleting an attached shader only marks it: GL keeps it until the program itself is deleted, so
  // the program stays whole and nothing else has to remember the shaders.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    outError = std::string("shader program does not link: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Makes a mipmapped texture of an RGBA picture whose first row lands at v = 0. The caller owns the
// name, and the texture stays bound to the active unit.
GLuint Upload(const Picture& inPicture) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, inPicture.width, inPicture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               inPicture.rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = inPicture.wraps ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  // v is clamped in either case, so a wrapping picture repeats along u alone. That is the
  // direction a strip's offset scrolls in, and its upper and lower edges do not bleed into each
  // other.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, inPicture.wraps ? GL_CLAMP_TO_EDGE : wrap);
  return texture;
}

/// The particle atlas: a soft glow on the left, a star on the right; a white square while the art has none.
Picture ParticleAtlas(const ArtMakers& inArt) {
  std::optional<Picture> glow = inArt.picture(kParticleGlow);
  std::optional<Picture> star = inArt.picture(kParticleStar);
  // The two pictures are copied row beside row, so they need equal heights. If one is missing or
  // the heights differ, both cells become a single white texel and the atlas is 2 x 1.
  if (!glow || !star || glow->height != star->height) {
    glow = star = Picture{1, 1, {255, 255, 255, 255}};
  }
  Picture atlas;
  atlas.width = glow->width + star->width;
  atlas.height = glow->height;
  atlas.rgba.resize(static_cast<size_t>(atlas.width * atlas.height * 4));
  // Each atlas row is a glow row followed by a star row. With both pictures 64 wide, an atlas row
  // is 512 bytes; for y = 1 the glow goes to byte 512 and the star to byte (128 + 64) * 4 = 768.
  for (int y = 0; y < atlas.height; ++y) {
    std::copy_n(&glow->rgba[static_cast<size_t>(y * glow->width * 4)], glow->width * 4,
                &atlas.rgba[static_cast<size_t>(y * atlas.width * 4)]);
    std::copy_n(&star->rgba[static_cast<size_t>(y * star->width * 4)], star->width * 4,
                &atlas.rgba[static_cast<size_t>((y * atlas.width + glow->width) * 4)]);
  }
  return atlas;
}

/// The key of an emitter: the object and its handle, so a new object in a reused slot starts afresh.
struct EmitterKey {
  const Object* object;
  uint32_t index;
  uint32_t generation;
  friend bool operator==(const EmitterKey&, const EmitterKey&) = default;
};
struct EmitterKeyHash {
  // The shift keeps a small index clear of the generation's low bits. Keys that still collide are
  // told apart by the equality, which compares all three fields.
  size_t operator()(const EmitterKey& inKey) const {
    return std::hash<const void*>()(inKey.object) ^ (static_cast<size_t>(inKey.index) << 20) ^
           inKey.generation;
  }
};

/// What the frame is seen from: the main camera's place and turn, looking along its +z with x to the right
/// and y up.
struct Camera {
  Vec3 eye = kDefaultEye;
  Quat turn = kIdentityRotation;
  glm::mat4 viewProjection{1.0f};
  Vec3 Forward() const { return turn * Vec3(0.0f, 0.0f, 1.0f); }
  Vec3 Right() const { return turn * Vec3(1.0f, 0.0f, 0.0f); }
  Vec3 Up() const { return turn * Vec3(0.0f, 1.0f, 0.0f); }
};

// The first live, active object tagged as the main camera wins; without one the default eye and no
// turn remain. inAspect is width over height and must not be 0.
Camera FindCamera(const Scene& inScene, float inAspect) {
  Camera camera;
  bool found = false;
  inScene.ForEachObject([&](const Object& object) {
    if (!found && object.GetTag() == "MainCamera" && !object.IsDestroyed() && object.IsActive()) {
      camera.eye = object.GetWorldPosition();
      camera.turn = object.GetWorldRotation();
      found = true;
    }
  });
  // Built from place and turn alone, so a scale on the camera object does not distort the view.
  // Its inverse takes world points into the camera's space, where +z points into the picture, as
  // the left-handed projection expects.
  const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), camera.eye) * glm::mat4_cast(camera.turn);
  const glm::mat4 projection =
      glm::perspectiveLH_NO(glm::radians(kFieldOfView), inAspect, kNearClip, kFarClip);
  camera.viewProjection = projection * glm::inverse(cameraToWorld);
  return camera;
}

/// One instanced draw: a range of the frame's instance buffer drawn with one mesh and texture.
struct Draw {
  // Points into State::meshes, a std::map, whose entries keep their addresses when others are
  // added.
  const GpuMesh* mesh;
  // 0 when the picture is missing; DrawMeshes then binds the white texture.
  GLuint texture;
  // Counted in instances from the start of the upload list, not in bytes.
  size_t first;
  size_t count;
};

}  // namespace

struct Renderer::State {
  Log* log = nullptr;
  ArtMakers art;
  GLuint meshProgram = 0;
  GLuint backgroundProgram = 0;
  GLuint particleProgram = 0;
  // Holds no attributes. The core profile refuses to draw without a vertex array bound, even when
  // the shader works from gl_VertexID alone, as the background's does.
  GLuint emptyVao = 0;
  GLuint instanceBuffer = 0;
  GLuint particleVao = 0;
  GLuint particleBuffer = 0;
  GLuint whiteTexture = 0;
  GLuint particleAtlas = 0;
  GLuint framebuffer = 0;
  GLuint colorTexture = 0;
  GLuint depthBuffer = 0;
  int targetWidth = 0;
  int targetHeight = 0;
  std::map<std::string, GpuMesh, std::less<>> meshes;
  // Missing pictures are kept too, with the value 0, so each name is looked up in the art once.
  std::map<std::string, GLuint, std::less<>> textures;
  std::unordered_set<std::string> reported;
  // The scene time at which each emitter was first seen, from which Collect takes the effect's
  // age.
  std::unordered_map<EmitterKey, double, EmitterKeyHash> emitters;
  // Reused every frame.
  std::map<std::pair<const GpuMesh*, GLuint>, std::vector<InstanceData>> batches;
  struct Blended {
    float depth;
    const GpuMesh* mesh;
    GLuint texture;
    InstanceData data;
  };
  std::vector<Blended> blended;
  std::vector<InstanceData> upload;
  std::vector<Draw> draws;
  std::vector<ParticleSprite> sprites;
  std::vector<ParticleData> particleUpload;
  std::map<std::string, int, std::less<>> drawnByMesh;
  /// The texture offset each textured material had in the last frame, to smear strips that spin.
  std::unordered_map<const Material*, float> lastOffsets;
  // Gathered during the current frame and swapped into lastOffsets at the end of Collect. Two maps
  // are needed because several objects may share a material: each must compare with the last
  // frame, not with the object before it.
  std::unordered_map<const Material*, float> offsets;

  /// How far the material's strip moved along u since the last frame, the short way round; 0 when still.
  float OffsetStep(const Material& inMaterial) {
    if (inMaterial.texture.empty()) return 0.0f;
    const float now = inMaterial.textureOffset.x;
    offsets[&inMaterial] = now;
    auto last = lastOffsets.find(&inMaterial);
    if (last == lastOffsets.end()) return 0.0f;
    float step = now - last->second;
    // Taking off the nearest whole turn handles the wrap of u. From 0.95 to 0.05 the difference is
    // -0.9, which rounds to -1 and leaves 0.1. A strip that moves more than half its length in one
    // frame therefore reads as moving the other way.
    step -= std::round(step);
    return step;
  }

  void Report(const std::string& inLine) {
    // The whole line is the key, so a fault met in every frame is logged once.
    if (reported.insert(inLine).second) log->Write(inLine);
  }

  // Returns the mesh of a name, generating and uploading it on first use, or null if the art has
  // none. The pointer stays good for the renderer's life and serves as part of the batch key.
  const GpuMesh* MeshOf(const std::string& inName) {
    auto found = meshes.find(inName);
    if (found != meshes.end()) return found->second.vao != 0 ? &found->second : nullptr;
    // The entry is made before the art is asked, so a failed name stays behind with vao 0 and the
    // next call returns null at once.
    GpuMesh& mesh = meshes[inName];
    std::optional<MeshData> data = art.mesh(inName);
    if (!data) {
      Report("renderer: no mesh named '" + inName + "'");
      return nullptr;
    }
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data->vertices.size() * sizeof(MeshVertex)),
                 data->vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
    glGenBuffers(1, &mesh.indexBuffer);
    // The index buffer binding is part of the vertex array's state, so it must be made while
    // mesh.vao is bound. DrawMeshes then needs to bind only the vertex array to have the indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data->indices.size() * sizeof(uint32_t)),
                 data->indices.data(), GL_STATIC_DRAW);
    mesh.indexCount = static_cast<GLsizei>(data->indices.size());
    // The instance attributes read the shared instance buffer; each batch points them at its own range.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // A divisor of 1 makes these attributes step once per instance. They have no pointers yet:
    // PointInstances must run before the mesh is drawn.
    for (GLuint attribute = 4; attribute <= 13; ++attribute) {
      glEnableVertexAttribArray(attribute);
      glVertexAttribDivisor(attribute, 1);
    }
    glBindVertexArray(0);
    return &mesh;
  }

  // An empty name means untextured and gives the white texture, while an unknown one gives 0. A
  // first use uploads the picture and so changes the texture binding; Collect resolves the names
  // before any mesh is drawn.
  GLuint TextureOf(std::string_view inName) {
    if (inName.empty()) return whiteTexture;
    auto found = textures.find(inName);
    if (found != textures.end()) return found->second;
    std::optional<Picture> picture = art.picture(inName);
    GLuint texture = 0;
    if (picture)
      texture = Upload(*picture);
    else
      Report("renderer: no picture named '" + std::string(inName) + "'");
    textures.emplace(std::string(inName), texture);
    return texture;
  }

  // Makes instance 0 of the next draw read element inFirst of the buffer. GL ES 3.0 and GL 3.3
  // have no draw call with a base instance, so the attribute pointers are moved instead. The
  // mesh's vertex array and the instance buffer must both be bound, since each pointer call
  // records the two.
  void PointInstances(size_t inFirst) {
    const GLsizei stride = sizeof(InstanceData);
    const size_t base = inFirst * sizeof(InstanceData);
    for (GLuint column = 0; column < 4; ++column) {
      glVertexAttribPointer(
          4 + column, 4, GL_FLOAT, GL_FALSE, stride,
          reinterpret_cast<const void*>(base + offsetof(InstanceData, model) + column * sizeof(glm::vec4)));
    }
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(InstanceData, main)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(InstanceData, emission)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(InstanceData, offset)));
    for (GLuint column = 0; column < 3; ++column) {
      glVertexAttribPointer(
          11 + column, 3, GL_FLOAT, GL_FALSE, stride,
          reinterpret_cast<const void*>(base + offsetof(InstanceData, normal) + column * sizeof(glm::vec3)));
    }
  }

  void DrawBackground(RenderStats& ioStats) {
    // With the depth test off GL writes no depth either, so the cleared depth survives and every
    // mesh can draw over the background.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(backgroundProgram);
    glUniform3fv(glGetUniformLocation(backgroundProgram, "uTop"), 1, glm::value_ptr(kBackgroundTop));
    glUniform3fv(glGetUniformLocation(backgroundProgram, "uBottom"), 1, glm::value_ptr(kBackgroundBottom));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++ioStats.drawCalls;
  }

  /// Sorts the scene's drawn objects into the opaque batches and the blended list, and emits the particles
  /// of its effects.
  void Collect(const Scene& inScene, const Camera& inCamera, double inTime) {
    for (auto& [key, list] : batches)
      list.clear();
    drawnByMesh.clear();
    blended.clear();
    sprites.clear();
    std::unordered_set<EmitterKey, EmitterKeyHash> seen;
    inScene.ForEachObject([&](const Object& object) {
      // Such an object also stays out of the seen set, so its emitter is forgotten below and its
      // effect starts over when it becomes active again.
      if (object.IsDestroyed() || !object.IsActive()) return;
      if (const ParticleSystem* effect = object.GetParticles()) {
        const EmitterKey key{&object, object.GetHandle().index, object.GetHandle().generation};
        seen.insert(key);
        // Keeps the first time for a known emitter and stores the current one for a new emitter.
        // An effect first seen at 12.0 has age 0 in that frame and 0.5 at 12.5.
        auto [entry, isNew] = emitters.try_emplace(key, inTime);
        EmitParticles(*effect, object.GetWorldPosition(), static_cast<float>(inTime - entry->second),
                      key.index * 7919u + key.generation, sprites);
      }
      CollectRenderable(object, inCamera);
    });
    // Drops the emitters not met in this frame, so the map does not grow with objects that are
    // gone.
    std::erase_if(emitters, [&](const auto& entry) { return !seen.contains(entry.first); });
    // This frame's offsets become the ones to compare with next time. A material that was not
    // drawn is no longer in the map, so when it returns its first step is 0 rather than a long
    // smear.
    lastOffsets.swap(offsets);
    offsets.clear();
  }

  void CollectRenderable(const Object& inObject, const Camera& inCamera) {
    const Renderable* renderable = inObject.GetRenderable();
    if (renderable == nullptr || !renderable->material) return;
    const GpuMesh* mesh = MeshOf(renderable->mesh);
    if (mesh == nullptr) return;
    const Material& material = *renderable->material;
    // Transparency comes from the material's flag or its main colour. Alpha in the texture alone
    // does not count: such a mesh stays opaque and the shader cuts its texels at half alpha.
    const bool isBlended = material.transparent || material.mainColor.a < 0.999f;
    // Leaves before the count below, so a fully faded object does not show up in CountDrawn.
    if (isBlended && material.mainColor.a <= 0.0f) return;
    ++drawnByMesh[renderable->mesh];
    const GLuint texture = TextureOf(material.texture);
    const glm::mat4 model = inObject.GetWorldMatrix();
    // The inverse transpose keeps normals at right angles to surfaces that are scaled unevenly: a
    // scale of 2 along x becomes 0.5 for the normal's x. OffsetStep also records the material's
    // offset for the next frame.
    InstanceData data{model, material.mainColor, material.emissionColor,
                      glm::vec4(material.textureOffset, OffsetStep(material), 0.0f),
                      glm::transpose(glm::inverse(glm::mat3(model)))};
    if (isBlended) {
      // Distance of the object's origin along the view direction, not from the eye, and the same
      // for the whole mesh. It serves as the sort key alone.
      const float depth = glm::dot(Vec3(data.model[3]) - inCamera.eye, inCamera.Forward());
      blended.push_back({depth, mesh, texture, data});
    } else {
      batches[{mesh, texture}].push_back(data);
    }
  }

  /// Fills one buffer with every instance of the frame: the opaque batches, then the blended ones far to
  /// near, neighbours of one mesh and texture drawn together. Returns how many of the draws are opaque.
  size_t UploadDraws() {
    upload.clear();
    draws.clear();
    for (const auto& [key, list] : batches) {
      if (list.empty()) continue;
      draws.push_back({key.first, key.second, upload.size(), list.size()});
      upload.insert(upload.end(), list.begin(), list.end());
    }
    const size_t opaqueDraws = draws.size();
    // The blend mixes each surface with what is already there, so farther ones must come first.
    std::sort(blended.begin(), blended.end(), [](const auto& a, const auto& b) { return a.depth > b.depth; });
    for (const Blended& item : blended) {
      // The size check keeps the first blended item from joining the last opaque draw, which has
      // other blend state. Only neighbours merge, so the order holds: meshes A, A, B, A from far
      // to near give three draws of 2, 1 and 1 instances.
      if (draws.size() > opaqueDraws && draws.back().mesh == item.mesh &&
          draws.back().texture == item.texture)
        ++draws.back().count;
      else
        draws.push_back({item.mesh, item.texture, upload.size(), 1});
      upload.push_back(item.data);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Passing no data gives the buffer fresh storage, so the driver need not wait for draws that
    // still read the last frame's instances.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload.size() * sizeof(InstanceData)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(upload.size() * sizeof(InstanceData)),
                    upload.data());
    return opaqueDraws;
  }

  // Draws the list from UploadDraws, whose first inOpaqueDraws entries are opaque. It leaves the
  // depth test on and texture unit 0 active, and DrawParticles relies on both.
  void DrawMeshes(const Camera& inCamera, size_t inOpaqueDraws, RenderStats& ioStats) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The left-handed projection mirrors the meshes' outward winding on the screen.
    glFrontFace(GL_CW);
    glUseProgram(meshProgram);
    glUniformMatrix4fv(glGetUniformLocation(meshProgram, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(inCamera.viewProjection));
    const Vec3 light = glm::normalize(kLightDirection);
    glUniform3fv(glGetUniformLocation(meshProgram, "uLightDirection"), 1, glm::value_ptr(light));
    glUniform3fv(glGetUniformLocation(meshProgram, "uLightColor"), 1, glm::value_ptr(kLightColor));
    glUniform3fv(glGetUniformLocation(meshProgram, "uSky"), 1, glm::value_ptr(kSkyColor));
    glUniform3fv(glGetUniformLocation(meshProgram, "uGround"), 1, glm::value_ptr(kGroundColor));
    glUniform3fv(glGetUniformLocation(meshProgram, "uCameraPosition"), 1, glm::value_ptr(inCamera.eye));
    glUniform1i(glGetUniformLocation(meshProgram, "uTexture"), 0);
    const GLint blendedLocation = glGetUniformLocation(meshProgram, "uBlended");
    glUniform1i(blendedLocation, 0);
    glActiveTexture(GL_TEXTURE0);
    for (size_t i = 0; i < draws.size(); ++i) {
      const Draw& draw = draws[i];
      // Reached once, at the first blended draw, and not at all in a frame without one. Blended
      // surfaces are still tested against the opaque depth but do not write their own, so one does
      // not hide another drawn after it.
      if (i == inOpaqueDraws) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glUniform1i(blendedLocation, 1);
      }
      glBindVertexArray(draw.mesh->vao);
      // Binding a vertex array does not bring back the array buffer binding, which PointInstances
      // needs for its pointers.
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
      PointInstances(draw.first);
      glBindTexture(GL_TEXTURE_2D, draw.texture != 0 ? draw.texture : whiteTexture);
      glDrawElementsInstanced(GL_TRIANGLES, draw.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(draw.count));
      ++ioStats.drawCalls;
      ioStats.instances += static_cast<int>(draw.count);
    }
  }

  // Runs after the meshes, so opaque surfaces in front hide sprites through the depth test. The
  // sprites go out in the order they were emitted, without a depth sort.
  void DrawParticles(const Camera& inCamera, RenderStats& ioStats) {
    if (sprites.empty()) return;
    particleUpload.clear();
    for (const ParticleSprite& sprite : sprites) {
      particleUpload.push_back({glm::vec4(sprite.position, sprite.size), sprite.color,
                                glm::vec2(sprite.rotation, static_cast<float>(sprite.cell))});
    }
    // The quads face the camera by construction, so culling could gain nothing and would make them
    // depend on their winding.
    glDisable(GL_CULL_FACE);
    // Premultiplied "over" rather than adding light: a burst keeps its colour over the white reel strips.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUseProgram(particleProgram);
    glUniformMatrix4fv(glGetUniformLocation(particleProgram, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(inCamera.viewProjection));
    const Vec3 right = inCamera.Right();
    const Vec3 up = inCamera.Up();
    glUniform3fv(glGetUniformLocation(particleProgram, "uRight"), 1, glm::value_ptr(right));
    glUniform3fv(glGetUniformLocation(particleProgram, "uUp"), 1, glm::value_ptr(up));
    glUniform1i(glGetUniformLocation(particleProgram, "uAtlas"), 0);
    glBindTexture(GL_TEXTURE_2D, particleAtlas);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleUpload.size() * sizeof(ParticleData)),
                 particleUpload.data(), GL_STREAM_DRAW);
    // Four strip vertices per instance; the corners come from the vertex id, and the buffer holds
    // per-sprite data alone.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particleUpload.size()));
    ++ioStats.drawCalls;
    ioStats.particles = static_cast<int>(particleUpload.size());
  }

  // Gives the offscreen target the wanted size and does nothing if it already has it. The GL names
  // are made once; a resize replaces their storage, which loses the old picture. Both sizes must
  // be at least 1, which BeginFrame sees to.
  void ResizeTarget(int inWidth, int inHeight) {
    if (inWidth == targetWidth && inHeight == targetHeight && framebuffer != 0) return;
    targetWidth = inWidth;
    targetHeight = inHeight;
    if (framebuffer == 0) {
      glGenFramebuffers(1, &framebuffer);
      glGenTextures(1, &colorTexture);
      glGenRenderbuffers(1, &depthBuffer);
    }
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, inWidth, inHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level, and GL's default minifying filter would ask for mipmaps it
    // does not have.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, inWidth, inHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
  }
};

// Needs a current GL context. Returns null with the reason in outError when a program does not
// compile or link. The log is kept by address and must outlive the renderer.
std::unique_ptr<Renderer> Renderer::Create(Log& ioLog, ArtMakers inArt, std::string& outError) {
  auto state = std::make_unique<State>();
  state->log = &ioLog;
  state->art = std::move(inArt);
  state->meshProgram = Link(kMeshVertexShader, kMeshFragmentShader, outError);
  if (state->meshProgram == 0) return nullptr;
  state->backgroundProgram = Link(kBackgroundVertexShader, kBackgroundFragmentShader, outError);
  if (state->backgroundProgram == 0) return nullptr;
  state->particleProgram = Link(kParticleVertexShader, kParticleFragmentShader, outError);
  if (state->particleProgram == 0) return nullptr;
  glGenVertexArrays(1, &state->emptyVao);
  glGenBuffers(1, &state->instanceBuffer);
  glGenVertexArrays(1, &state->particleVao);
  glGenBuffers(1, &state->particleBuffer);
  glBindVertexArray(state->particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, state->particleBuffer);
  const GLsizei stride = sizeof(ParticleData);
  // The vertex array remembers the buffer and this layout, so DrawParticles can refill the same
  // buffer each frame without describing it again. A divisor of 1 on all three attributes gives
  // each sprite one record.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ParticleData, centre)));
  glVertexAttribDivisor(0, 1);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ParticleData, color)));
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ParticleData, spin)));
  glVertexAttribDivisor(2, 1);
  glBindVertexArray(0);
  Picture white;
  white.width = 1;
  white.height = 1;
  white.rgba = {255, 255, 255, 255};
  white.wraps = true;
  // Lets untextured materials use the mesh shader unchanged: a white texel leaves the material's
  // colour as it is.
  state->whiteTexture = Upload(white);
  state->particleAtlas = Upload(ParticleAtlas(state->art));
  return std::unique_ptr<Renderer>(new Renderer(std::move(state)));
}

Renderer::Renderer(std::unique_ptr<State> inState) : mState(std::move(inState)) {}

// The GL context must still be current. Names that are 0, such as those of missing meshes and
// pictures or of a target that was never made, are ignored by GL.
Renderer::~Renderer() {
  State& s = *mState;
  for (auto& [name, mesh] : s.meshes) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vertexBuffer);
    glDeleteBuffers(1, &mesh.indexBuffer);
  }
  for (auto& [name, texture] : s.textures)
    glDeleteTextures(1, &texture);
  glDeleteTextures(1, &s.whiteTexture);
  glDeleteTextures(1, &s.particleAtlas);
  glDeleteTextures(1, &s.colorTexture);
  glDeleteRenderbuffers(1, &s.depthBuffer);
  glDeleteFramebuffers(1, &s.framebuffer);
  glDeleteBuffers(1, &s.instanceBuffer);
  glDeleteBuffers(1, &s.particleBuffer);
  glDeleteVertexArrays(1, &s.emptyVao);
  glDeleteVertexArrays(1, &s.particleVao);
  glDeleteProgram(s.meshProgram);
  glDeleteProgram(s.backgroundProgram);
  glDeleteProgram(s.particleProgram);
}

void Renderer::BeginFrame(int inWidth, int inHeight) {
  // A minimized window may report 0, for which there would be no usable target; the smallest size
  // is 1 x 1.
  mState->ResizeTarget(std::max(inWidth, 1), std::max(inHeight, 1));
  mFit = FitCanvas(mState->targetWidth, mState->targetHeight);
  mStats = {};
  glBindFramebuffer(GL_FRAMEBUFFER, mState->framebuffer);
  glViewport(0, 0, mState->targetWidth, mState->targetHeight);
  // A clear is held back by the scissor box and the depth mask, so both are opened first. It
  // covers the whole target, which leaves black bars wherever the canvas does not reach.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearDepthf(1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Needs BeginFrame first, for the target and the fit. The camera comes before Collect, which
// measures blended depths from it.
void Renderer::DrawScene(const Scene& inScene, double inTime) {
  State& s = *mState;
  // The canvas's fit in GL's bottom-up pixels.
  const int viewX = static_cast<int>(std::lround(mFit.left));
  const int viewWidth = static_cast<int>(std::lround(kCanvasWidth * mFit.scale));
  const int viewHeight = static_cast<int>(std::lround(kCanvasHeight * mFit.scale));
  // The fit counts from the top and GL from the bottom. With a target 1000 high, a top of 50 and a
  // view of 800, the viewport starts at 1000 - 50 - 800 = 150.
  const int viewY = s.targetHeight - static_cast<int>(std::lround(mFit.top)) - viewHeight;
  glViewport(viewX, viewY, viewWidth, viewHeight);

  s.DrawBackground(mStats);
  // The aspect is that of the rounded viewport, so the picture is not stretched by the rounding.
  const Camera camera =
      FindCamera(inScene, static_cast<float>(viewWidth) / static_cast<float>(std::max(viewHeight, 1)));
  mViewProjection = camera.viewProjection;
  s.Collect(inScene, camera, inTime);
  const size_t opaqueDraws = s.UploadDraws();
  s.DrawMeshes(camera, opaqueDraws, mStats);
  s.DrawParticles(camera, mStats);

  // Puts back plain state and the full viewport, so that drawing after the scene does not inherit
  // its blending, culling or depth settings.
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glViewport(0, 0, s.targetWidth, s.targetHeight);
}

// Copies the offscreen picture to the window's framebuffer pixel for pixel, with no scaling, and
// leaves that framebuffer bound. The offscreen copy is kept, so ReadPixels still works afterwards.
void Renderer::Present() {
  State& s = *mState;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, s.targetWidth, s.targetHeight, 0, 0, s.targetWidth, s.targetHeight,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Hands the queued commands to the driver without waiting for them to finish.
void Renderer::Flush() {
  glFlush();
}

// Returns the offscreen target as RGBA rows from the top, after waiting for the drawing to finish.
// It binds the target for reading itself and leaves it bound there.
std::vector<uint8_t> Renderer::ReadPixels() const {
  const State& s = *mState;
  std::vector<uint8_t> pixels(static_cast<size_t>(s.targetWidth * s.targetHeight * 4));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.targetWidth, s.targetHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL's rows run from the bottom.
  const size_t row = static_cast<size_t>(s.targetWidth * 4);
  // Swaps rows from both ends toward the middle. With 5 rows, 0 trades with 4 and 1 with 3, while
  // row 2 stays where it is.
  for (int y = 0; y < s.targetHeight / 2; ++y) {
    std::swap_ranges(
        pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row),
        pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y + 1) * row),
        pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(s.targetHeight - 1 - y) * row));
  }
  return pixels;
}

// Tells how many objects with this mesh the last DrawScene collected. Objects outside the view
// count as well, since nothing is culled by the view.
int Renderer::CountDrawn(std::string_view inMesh) const {
  auto found = mState->drawnByMesh.find(inMesh);
  return found != mState->drawnByMesh.end() ? found->second : 0;
}

// Uses the view-projection of the last DrawScene and the fit of the last BeginFrame. A point
// beyond the canvas's edges still succeeds, with a pixel outside the canvas.
bool Renderer::Project(Vec3 inWorld, Vec2& outPixel) const {
  const glm::vec4 clip = mViewProjection * glm::vec4(inWorld, 1.0f);
  // w is the distance along the view direction, so this rejects points level with the eye or
  // behind it, leaving outPixel untouched. Dividing by a negative w would mirror them into the
  // picture.
  if (clip.w <= 0.0f) return false;
  const Vec2 ndc = Vec2(clip) / clip.w;
  // Maps -1..1 to canvas units with y turned downward: (0, 0) gives the canvas's middle and y = 1
  // its top edge, 0. The fit then turns canvas units into target pixels.
  outPixel = mFit.ToPixels({(ndc.x * 0.5f + 0.5f) * kCanvasWidth, (0.5f - ndc.y * 0.5f) * kCanvasHeight});
  return true;
}

unsigned Renderer::TextureOf(std::string_view inName) {
  return mState->TextureOf(inName);
}

}  // namespace velmora

#pragma once
// Procedural commands for loading models: each forwards to the class function or method of the
// same name, the object first. Behaviour and errors are the classes' own (Mesh.h, Model.h,
// Entity.h).

#include <memory>
#include <string>

namespace kestrel {

class TEntity;
class TMesh;

// A model file collapsed into one mesh; null when the file's root is no mesh.
std::shared_ptr<TMesh> LoadMesh(const std::string& file, const std::shared_ptr<TEntity>& parent = nullptr);
// A model file with its hierarchy, bones and animation.
std::shared_ptr<TMesh> LoadAnimMesh(const std::string& file, const std::shared_ptr<TEntity>& parent = nullptr);
// The new sequence number, or 0 (also for a null entity).
int LoadAnimSeq(const std::shared_ptr<TEntity>& entity, const std::string& file);

}  // namespace kestrel

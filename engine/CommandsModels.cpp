/*
 * Forwards model loading: the two loaders call TMesh class functions directly, while LoadAnimSeq
 * goes through CallOn on the entity and returns the member's int.
 */
#include "engine/CommandsModels.h"

#include "engine/CommandCall.h"
#include "engine/Entity.h"
#include "engine/Mesh.h"

namespace kestrel {

std::shared_ptr<TMesh> LoadMesh(const std::string& file, const std::shared_ptr<TEntity>& parent) {
    return TMesh::LoadMesh(file, parent);
}
std::shared_ptr<TMesh> LoadAnimMesh(const std::string& file, const std::shared_ptr<TEntity>& parent) {
    return TMesh::LoadAnimMesh(file, parent);
}
int LoadAnimSeq(const std::shared_ptr<TEntity>& entity, const std::string& file) {
    return CallOn(entity, &TEntity::LoadAnimSeq, file);
}

}  // namespace kestrel

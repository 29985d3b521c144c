#pragma once
// Umbrella header of the 3D engine.

#include "platform/platform.h"
#include "engine/Global.h"
#include "engine/TextureFilter.h"
#include "engine/Texture.h"
#include "engine/Brush.h"
#include "engine/Matrix.h"
#include "engine/Vector.h"
#include "engine/Quaternion.h"
#include "engine/Utility.h"
#include "engine/BoundsHelpers.h"
#include "engine/HardwareInfo.h"
#include "engine/JitterTables.h"
#include "engine/CollisionImpact.h"
#include "engine/Entity.h"
#include "engine/Pivot.h"
#include "engine/Surface.h"
#include "engine/smooth_normals.h"
#include "engine/AnimationKeys.h"
#include "engine/Bone.h"
#include "engine/Mesh.h"
#include "engine/ColTree.h"
#include "engine/CollisionPair.h"
#include "engine/CollisionUpdate.h"
#include "engine/Pick.h"
#include "engine/Animation.h"

namespace kestrel {

}  // namespace kestrel

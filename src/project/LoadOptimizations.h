#pragma once

#include <osgUtil/Optimizer>

// The optimiser passes every model that enters the project goes through, whether it
// comes from a model file or from a project file.
constexpr unsigned int LOAD_OPTIMIZATIONS = 0x337FE;
static_assert(LOAD_OPTIMIZATIONS
        == (osgUtil::Optimizer::REMOVE_REDUNDANT_NODES | osgUtil::Optimizer::REMOVE_LOADED_PROXY_NODES
            | osgUtil::Optimizer::COMBINE_ADJACENT_LODS | osgUtil::Optimizer::SHARE_DUPLICATE_STATE
            | osgUtil::Optimizer::MERGE_GEOMETRY | osgUtil::Optimizer::CHECK_GEOMETRY
            | osgUtil::Optimizer::MAKE_FAST_GEOMETRY | osgUtil::Optimizer::SPATIALIZE_GROUPS
            | osgUtil::Optimizer::COPY_SHARED_NODES | osgUtil::Optimizer::TRISTRIP_GEOMETRY
            | osgUtil::Optimizer::OPTIMIZE_TEXTURE_SETTINGS | osgUtil::Optimizer::MERGE_GEODES
            | osgUtil::Optimizer::STATIC_OBJECT_DETECTION
            | osgUtil::Optimizer::FLATTEN_STATIC_TRANSFORMS_DUPLICATING_SHARED_SUBGRAPHS),
    "model loading optimiser passes");

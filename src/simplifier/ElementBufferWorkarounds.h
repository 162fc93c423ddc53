#pragma once

inline namespace lodprep_simplifier {

// True when this build replaces OpenSceneGraph's element-buffer bookkeeping with
// linear-time versions (OpenSceneGraph 3.6.5 only; see the source). The simplifier
// refers to it, so the replacements are linked into every program that simplifies.
bool elementBufferWorkaroundsActive();

} // namespace lodprep_simplifier

#pragma once

// Stateless handle over the process-wide OpenGL ES 1.x recorded-to-live
// object-name maps. Minimal form until the ES1 player brings the maps: the
// constructor and Reset do nothing yet.
class CEs1ObjectMaps
{
public:
    CEs1ObjectMaps() {}

    // Forgets the vertex-array, buffer and texture mappings.
    static void Reset() {}
};

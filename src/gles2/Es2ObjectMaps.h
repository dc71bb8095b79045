#pragma once

// Stateless handle over the process-wide OpenGL ES 2.0/3.0 recorded-to-live
// object-name maps. Minimal form until the ES2 player brings the maps: Reset
// does nothing yet.
class CEs2ObjectMaps
{
public:
    // Forgets every object-name mapping.
    static void Reset() {}
};

/*
 * Finds, from a call's API kind and ID, the family route that feeds the call into a tracked state.
 * The first lookup gathers the routes of g_callFamilies into a table indexed by kind, which later
 * lookups only read. TrackedApiOf and ApplyCallToState both ask StateRouteOf, so for the same
 * withExtensions they name the same state.
 */
#include "core/CallStates.h"

#include <array>

#include "core/CallFamily.h"
#include "model/ApiCall.h"

namespace {

// The routes of each API kind, looked up once: a kind one family claims goes
// to it, a kind several share goes to the one whose records hold the call's ID.
struct SKindRoutes
{
    const SCallStateRoute* route[2] = {nullptr, nullptr};
    const SCallFamily* family[2] = {nullptr, nullptr};
    u8 count = 0;
};

std::array<SKindRoutes, 256> CollectRoutes()
{
    std::array<SKindRoutes, 256> kinds;
    for (const SCallFamily* const* f = g_callFamilies; *f; ++f) {
        for (const SCallStateRoute& route : (*f)->states) {
            SKindRoutes& k = kinds[route.apiKind];
            // Entries of kind 0 are passed over, and a third route for one kind would be dropped.
            if (route.apiKind != 0 && k.count < 2) {
                k.route[k.count] = &route;
                k.family[k.count++] = *f;
            }
        }
    }
    return kinds;
}

}  // namespace

const SCallStateRoute* StateRouteOf(const CApiCall* call, bool withExtensions)
{
    static const std::array<SKindRoutes, 256> kinds = CollectRoutes();
    const SKindRoutes& k = kinds[call->m_apiKind];
    // A sole route is taken whatever the call's ID; only a shared kind compares the ID with each
    // family's read range.
    const SCallStateRoute* route = k.count == 1 ? k.route[0] : nullptr;
    for (u8 i = 0; k.count > 1 && i < k.count; ++i) {
        if (k.family[i]->read.Holds(call->m_id))
            route = k.route[i];
    }
    return route && (withExtensions || !route->extensionsOnly) ? route : nullptr;
}

ETrackedApi TrackedApiOf(const CApiCall* call, bool withExtensions)
{
    const SCallStateRoute* route = StateRouteOf(call, withExtensions);
    return route ? route->api : kTrackedNone;
}

ETrackedApi ApplyCallToState(CApiCall* call, const STrackedStates& states, bool withExtensions)
{
    const SCallStateRoute* route = StateRouteOf(call, withExtensions);
    if (!route)
        return kTrackedNone;
    route->apply(call, states);
    return route->api;
}

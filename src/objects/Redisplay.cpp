/*
 * Keeps the installed object-redisplay implementation and gives access to it.
 */
#include "objects/Redisplay.h"

#include "platform/Installed.h"

namespace sx {

namespace {
Installed<ObjectRedisplay> g_redisplay;
} // namespace

ObjectRedisplay& Redisplay() { return g_redisplay.get(); }
void InstallRedisplay(std::unique_ptr<ObjectRedisplay> redisplay) { g_redisplay.install(std::move(redisplay)); }

} // namespace sx

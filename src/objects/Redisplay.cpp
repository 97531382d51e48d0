#include "objects/Redisplay.h"

namespace sx {

namespace {
std::unique_ptr<ObjectRedisplay> g_redisplay = std::make_unique<ObjectRedisplay>();
} // namespace

ObjectRedisplay& Redisplay() { return *g_redisplay; }
void InstallRedisplay(std::unique_ptr<ObjectRedisplay> redisplay)
{
    g_redisplay = redisplay ? std::move(redisplay) : std::make_unique<ObjectRedisplay>();
}

} // namespace sx

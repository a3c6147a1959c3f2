#pragma once
// Which island is on screen, as the fish catalogue and the island scenes name it. Its own
// header so that what only needs the place need not include the main scene's manager.
#include "engine/core/ClassRegistry.h"

namespace game {

enum class IslandLocation { GreenIsle, PirateIsle, BeachIsle, MushroomIsle, AutumnIsle, RockIsle, MetropolisIsle, HeartIsle, ForestIsle };

}  // namespace game

TINY_ENUM(game::IslandLocation, {"GreenIsle", 0}, {"PirateIsle", 1}, {"BeachIsle", 2}, {"MushroomIsle", 3},
          {"AutumnIsle", 4}, {"RockIsle", 5}, {"MetropolisIsle", 6}, {"HeartIsle", 7}, {"ForestIsle", 8});

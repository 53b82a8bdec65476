#pragma once
// The shopper crowd of the market world: shoppers come in from the street, take a trolley or a
// basket, wander among the stations, ask for a station's game with a speech bubble and, back
// from that game, walk out through the exit door. The world keeps at most five of them.
#include <optional>
#include <string>
#include <vector>

#include "hub/lib_shoppers.h"

namespace hub {

// What a new shopper is made with; every field is optional.
struct ShopperParams {
  // True puts the shopper straight into the shop; else it starts on the street and walks in.
  bool inside = false;
  // The character record (1 to 10); else one is drawn from the free ids.
  std::optional<int> id;
  lib_shoppers::OutfitIndexes skin;  // a missing index is drawn at random
  std::optional<int> direction;
  // Inside only: the carry kind ("basket" or "trolley", else one of the two), whether it is
  // filled, with which goods (else random), the shopping lane (else 1 to 3) and the x (else
  // random from 500 to 1780).
  std::optional<std::string> animation;
  bool goods = false;
  std::optional<int> goods_id;
  std::optional<int> lane;
  std::optional<double> x;  // on the street: the start x (else 2430)
  // A saved or returning shopper: "waiting" with a station puts it there asking; "active" makes
  // it a shopper back from its game, with success telling whether the game was completed.
  std::optional<std::string> state;
  std::optional<int> minigame;
  bool success = false;
  // Put it at a free station asking at once.
  bool force_minigame = false;
  // Make it even when the crowd is full.
  bool force_spawn = false;
  // Milliseconds until its first step.
  std::optional<double> action_delay;
};

// The fresh id pool: the shopper records 1 to 10 in order.
std::vector<int> shopper_ids();

}  // namespace hub

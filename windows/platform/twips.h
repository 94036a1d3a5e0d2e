// Window layouts are given in twips (1/1440 inch); 15 twips make a pixel at 96 dots per inch.
#pragma once

namespace tessavar {

constexpr int Px(int twips) { return twips / 15; }
// The nearest pixel rather than the one below.
constexpr int PxNearest(int twips) { return (twips + 7) / 15; }

}  // namespace tessavar

#pragma once
// The static evaluation: six groups of terms from White's point of view, each
// weighted in percent, then turned to the side to move.

#include <cstdint>

#include "board/position.h"

struct EvalWeightSet {
  int32_t material = 100;
  int32_t psq = 100;
  int32_t mobility = 100;
  int32_t kingSafety = 100;
  int32_t pawns = 100;
  int32_t passedPawns = 100;
};

// Read on every call and used as they stand, whatever their range.
extern EvalWeightSet EvalWeights;

// Without pawns, a side with less than a rook's worth of material cannot mate.
constexpr int32_t MatingMaterial = PieceValue[WhiteRook];

// No side can mate: no pawns, and one side bare against less than a rook.
inline bool InsufficientMaterial(const Position& pos) {
  if (pos.pieceCount[WhitePawn] || pos.pieceCount[BlackPawn]) return false;
  const int32_t w = pos.material[White], b = pos.material[Black];
  return (w == 0 && b < MatingMaterial) || (b == 0 && w < MatingMaterial);
}

constexpr int TempoBonus = 12;
constexpr int LazyMargin = 400;

// Score for the side to move. Exactly 0 for dead-drawn material; alpha or beta
// when the material balance alone lies more than LazyMargin outside the window.
// May overwrite one pawn-hash entry; the pawn hash must be allocated.
int Evaluate(const Position& pos, int alpha, int beta);

// The unweighted groups behind a full evaluation, White's point of view, for
// the tests and for anyone tuning weights. Ignores the draw rule and the lazy cut.
struct EvalTerms {
  int32_t material;
  int32_t psq;
  int32_t mobility;
  int32_t kingSafety[2];  // each king's own safety score, higher is safer
  int32_t kingGroup;      // the two safety scores scaled by the attacking units
  int32_t pawns;
  int32_t passedPawns;
};
EvalTerms EvaluateTerms(const Position& pos);

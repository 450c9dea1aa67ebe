"""Random legal positions of given material, as (file, rank) -> piece letter
boards with rank 0 the first rank, and their FEN text: for the tools that make
test data and openings, and the tests that probe tables (Python 3 standard
library)."""


def attacks(board, square, by_white):
    """Whether a piece of that colour attacks square (file, rank), rank 0 = rank 1."""
    f, r = square
    for (pf, pr), piece in board.items():
        if piece.isupper() != by_white:
            continue
        kind, df, dr = piece.upper(), f - pf, r - pr
        if kind == "K" and max(abs(df), abs(dr)) == 1:
            return True
        if kind == "N" and sorted((abs(df), abs(dr))) == [1, 2]:
            return True
        if kind == "P" and abs(df) == 1 and dr == (1 if by_white else -1):
            return True
        lines = {"Q": (True, True), "R": (True, False), "B": (False, True)}.get(kind)
        if not lines or (df, dr) == (0, 0):
            continue
        straight = df == 0 or dr == 0
        diagonal = abs(df) == abs(dr)
        if not ((straight and lines[0]) or (diagonal and lines[1])):
            continue
        sf, sr = (df > 0) - (df < 0), (dr > 0) - (dr < 0)
        x, y = pf + sf, pr + sr
        while (x, y) != (f, r) and (x, y) not in board:
            x, y = x + sf, y + sr
        if (x, y) == (f, r):
            return True
    return False


def fen_of(board, white_to_move):
    rows = []
    for r in range(7, -1, -1):
        row, empty = "", 0
        for f in range(8):
            p = board.get((f, r))
            if p:
                row += (str(empty) if empty else "") + p
                empty = 0
            else:
                empty += 1
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows) + (" w" if white_to_move else " b") + " - - 0 1"


def random_position(rng, white, black):
    """FEN of a random position: white's pieces (upper case) and black's (lower case)
    beside the kings, the side to move at random, the other side not in check."""
    while True:
        pieces = ["K", "k"] + list(white) + list(black)
        squares = rng.sample([(f, r) for f in range(8) for r in range(8)], len(pieces))
        board = dict(zip(squares, pieces))
        # No pawn a step from promoting: the probes would need the tables of
        # the piece it becomes, which the test data leaves out.
        if any(p == "P" and s[1] not in range(1, 6) or p == "p" and s[1] not in range(2, 7)
               for s, p in board.items()):
            continue
        white_to_move = rng.random() < 0.5
        kings = {p: s for s, p in board.items() if p in "Kk"}
        # The side not to move may not stand in check (nor the kings side by side).
        waiting = kings["k"] if white_to_move else kings["K"]
        if attacks(board, waiting, white_to_move):
            continue
        return fen_of(board, white_to_move)

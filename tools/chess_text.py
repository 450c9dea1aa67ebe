"""Board reading and SAN for the data-making tools (Python 3 standard library)."""

FILES = "abcdefgh"


def board_of(fen):
    """Square name -> piece letter (upper case white), from the first FEN field."""
    board = {}
    for row, text in enumerate(fen.split()[0].split("/")):
        file = 0
        for ch in text:
            if ch.isdigit():
                file += int(ch)
            else:
                board[FILES[file] + str(8 - row)] = ch
                file += 1
    return board


def to_san(board, move, legal):
    """SAN of a coordinate move without check signs, disambiguated among the legal moves."""
    src, dst, promo = move[:2], move[2:4], move[4:]
    piece = board[src]
    kind = piece.upper()
    if kind == "K" and abs(FILES.index(src[0]) - FILES.index(dst[0])) == 2:
        return "O-O" if dst[0] == "g" else "O-O-O"
    if kind == "P":
        capture = src[0] != dst[0]  # also en passant
        return (src[0] + "x" if capture else "") + dst + ("=" + promo.upper() if promo else "")
    rivals = [m[:2] for m in legal if m[2:4] == dst and m[:2] != src and board.get(m[:2]) == piece]
    qualifier = ""
    if rivals:
        if all(r[0] != src[0] for r in rivals):
            qualifier = src[0]
        elif all(r[1] != src[1] for r in rivals):
            qualifier = src[1]
        else:
            qualifier = src
    return kind + qualifier + ("x" if dst in board else "") + dst


def chess960_fen(number):
    """The FEN of Chess960 start position 0..959 in the standard numbering (518 the
    standard start), castling rights as X-FEN KQkq."""
    rank = [None] * 8
    rank[2 * (number % 4) + 1] = "b"
    number //= 4
    rank[2 * (number % 4)] = "b"
    number //= 4

    def put(n, piece):
        rank[[i for i in range(8) if rank[i] is None][n]] = piece

    put(number % 6, "q")
    first, second = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)][number // 6]
    put(second, "n")
    put(first, "n")
    for piece in "rkr":
        put(0, piece)
    black = "".join(rank)
    return "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w KQkq - 0 1" % (black, black.upper())


def bare_material(board):
    """Neither side can mate: kings alone, or one minor piece beside them."""
    others = [p for p in board.values() if p.upper() != "K"]
    return not others or (len(others) == 1 and others[0].upper() in "NB")

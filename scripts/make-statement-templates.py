#!/usr/bin/env python3
"""Writes the four transaction statement templates under resources/report/거래명세서/.

The 14-line layouts hold two copies on one A4 page: the supplier's copy in the group header,
master rows and group footer, the receiver's copy in the page footer (its lines bound to report
variables). The 40-line layouts hold one copy per page and the same page footer, hidden. The
plain-paper files draw the form (captions, grid, colours); the form-paper files hold only the
data, where the preprinted form has its cells.

Static views are named in capitals only, so that the window's repaint of the receiver's line
cells (names with a lower-case d and c or f) never touches them.

Run from the repository root: python3 scripts/make-statement-templates.py
"""

import os
from xml.sax.saxutils import quoteattr

FOLDER = os.path.join("resources", "report", "거래명세서")

SWAP = 347.338807           # the width of one identity box: the purchase side trades them
BOX_X = 19.0                # left edge of the supplier's box within the printable width
COLS = [                    # line columns: caption, width
    ("No", 26.0), ("품목 / 규격", 283.677614), ("단위", 40.0), ("수량", 60.0),
    ("단가", 80.0), ("공급가액", 110.0), ("세액", 95.0)]
TABLE_W = sum(w for _, w in COLS)   # two boxes wide
RED = "#D01C1C"
NAVY = "#000080"
UPPER_SHADE = "#FFDFDF"     # the receiver's shading is set per row by the window; this one is static
LOWER_SHADE = "#DBE4FF"

TITLE_H = 26.0
BOX_ROW = 17.0
HEAD_ROW = 17.0
SUM_ROW = 17.0
FOOT_ROW = 17.0
MEMO_ROW = 16.0
MSG_ROW = 13.0


def col_x(i):
    return BOX_X + sum(w for _, w in COLS[:i])


class Band:
    def __init__(self, kind, name, height, **attrs):
        self.kind, self.name, self.height, self.attrs = kind, name, height, attrs
        self.views = []

    def xml(self):
        attrs = "".join(f" {k}={quoteattr(str(v))}" for k, v in self.attrs.items())
        out = [f'  <band kind="{self.kind}" name="{self.name}" height="{self.height:.6f}"{attrs}>']
        out += ["    " + v for v in self.views]
        out.append("  </band>")
        return "\n".join(out)


def num(v):
    return f"{v:.6f}".rstrip("0").rstrip(".")


class Copy:
    """One statement copy drawn into bands: letter S (supplier's, upper) or R (receiver's)."""

    def __init__(self, plain, letter, colour, caption, shade):
        self.plain, self.letter, self.colour, self.caption, self.shade = plain, letter, colour, caption, shade
        self.band = None
        self.lines = []

    def memo(self, name, x, y, w, h, text, align="left", **extra):
        a = {"name": name, "left": num(x), "top": num(y), "width": num(w), "height": num(h),
             "text": text, "align": align}
        a.update({k: str(v) for k, v in extra.items()})
        self.band.views.append("<memo" + "".join(f" {k}={quoteattr(v)}" for k, v in a.items()) + "/>")

    def caption_memo(self, name, x, y, w, h, text, align="center", **extra):
        if self.plain:
            self.memo(name, x, y, w, h, text, align, color=self.colour, **extra)

    def hline(self, x, y, w, width=1):
        if self.plain:
            self.lines.append((x, y, w, 0, width))

    def vline(self, x, y, h, width=1):
        if self.plain:
            self.lines.append((x, y, 0, h, width))

    def rect(self, x, y, w, h, width=1):
        self.hline(x, y, w, width)
        self.hline(x, y + h, w, width)
        self.vline(x, y, h, width)
        self.vline(x + w, y, h, width)

    def flush_lines(self, prefix):
        for i, (x, y, w, h, lw) in enumerate(self.lines, 1):
            self.band.views.append(
                f'<line name="LN_{prefix}_{i:03d}" left="{num(x)}" top="{num(y)}" width="{num(w)}"'
                f' height="{num(h)}" frameWidth="{lw}" color="{self.colour}"/>')
        self.lines = []

    # --- the head: title, date, employee, the two identity boxes, the column captions ---
    def head(self, y0):
        L = self.letter
        if self.plain:
            self.memo(f"CAP_{L}_TITLE", BOX_X + 200, y0, TABLE_W - 400, TITLE_H, "거 래 명 세 서", "center",
                      fontSize=16, bold="true", underline="true", color=self.colour)
            self.memo(f"CAP_{L}_COPY", BOX_X + TABLE_W - 200, y0 + 6, 200, 16, self.caption, "right",
                      color=self.colour)
            self.caption_memo(f"CAP_{L}_DATE", BOX_X, y0, 56, 13, "거래일자 :", "left")
            self.caption_memo(f"CAP_{L}_PERSON", BOX_X, y0 + 13, 56, 13, "담당사원 :", "left")
        self.memo(f"dMemo{L}Date", BOX_X + 56, y0, 140, 13, '[frxHeadDataSet1."WrDate"]')
        self.memo(f"dMemo{L}Person", BOX_X + 56, y0 + 13, 140, 13, '[frxHeadDataSet1."CaffName"]')

        y = y0 + TITLE_H + 2
        for side in (1, 2):
            self.box(side, BOX_X + (side - 1) * SWAP, y)
        y += 5 * BOX_ROW + 3
        x = BOX_X
        for i, (cap, w) in enumerate(COLS):
            self.caption_memo(f"CAP_{L}_COL{i + 1}", x, y, w, HEAD_ROW, cap, "center",
                              fill=self.shade)
            x += w
        self.rect(BOX_X, y, TABLE_W, HEAD_ROW)
        for i in range(1, len(COLS)):
            self.vline(col_x(i), y, HEAD_ROW)
        return y + HEAD_ROW

    def box(self, side, x0, y0):
        L = self.letter
        cap_w, label_w = 22.0, 46.0
        vx = x0 + cap_w + label_w
        half = 132.0
        label2 = 32.0
        right = x0 + SWAP
        if side == 1:
            src = "frxSHeadDataset1"
            f = {"BussNum": "MY_SAUP", "ComName": "MY_NAME", "Name": "MY_DAEPYO", "Addr1": "MY_ADD1",
                 "Addr2": "MY_ADD2", "BCondi": "MY_UPTAE", "BItem": "MY_JONGMOK", "TelNum": "MY_TEL",
                 "FaxNum": "MY_FAX"}
        else:
            src = "frxHeadDataSet1"
            f = {k: k for k in ("BussNum", "ComName", "Name", "Addr1", "Addr2", "BCondi", "BItem",
                                "TelNum", "FaxNum")}

        def field(k):
            return f'[{src}."{f[k]}"]'

        self.caption_memo(f"CAP_{L}_BOX{side}", x0, y0, cap_w, 5 * BOX_ROW,
                          "공\n급\n자" if side == 1 else "공\n급\n받\n는\n자", "center", wrap="true",
                          fill=self.shade)
        rows = [("등록번호", [("BussNum", vx, right - vx)]),
                ("상  호", [("ComName", vx, half)], "성명", [("Name", vx + half + label2, right - vx - half - label2)]),
                ("주  소", [("Addr", vx, right - vx)]),
                ("업  태", [("BCondi", vx, half)], "종목", [("BItem", vx + half + label2, right - vx - half - label2)]),
                ("전  화", [("TelNum", vx, half)], "팩스", [("FaxNum", vx + half + label2, right - vx - half - label2)])]
        for r, row in enumerate(rows):
            y = y0 + r * BOX_ROW
            self.caption_memo(f"CAP_{L}_B{side}R{r + 1}", x0 + cap_w, y, label_w, BOX_ROW, row[0], "center")
            parts = [row[1]] + ([row[3]] if len(row) > 2 else [])
            if len(row) > 2:
                self.caption_memo(f"CAP_{L}_B{side}R{r + 1}B", vx + half, y, label2, BOX_ROW, row[2], "center")
                self.vline(vx + half, y, BOX_ROW)
                self.vline(vx + half + label2, y, BOX_ROW)
            for cells in parts:
                for key, x, w in cells:
                    name = f"dMemo{L}{key}{side}"
                    text = (field("Addr1") + " " + field("Addr2")) if key == "Addr" else field(key)
                    size = {"fontSize": 8} if key == "Addr" else {}
                    self.memo(name, x + 2, y, w - 4, BOX_ROW, text, "left", **size)
            if r:
                self.hline(x0 + cap_w, y, SWAP - cap_w)
        self.rect(x0, y0, SWAP, 5 * BOX_ROW)
        self.vline(x0 + cap_w, y0, 5 * BOX_ROW)
        self.vline(vx, y0, 5 * BOX_ROW)

    # --- the rows of the receiver's copy (bound to the report variables) ---
    def variable_rows(self, y0, rows, row_h):
        names = ["No", "ItemName", "Unit", "QTY", "Pri", "Supply", "Tax"]
        variables = ["sNo", "ItemName", "sunt", "sQuantity", "UntCost", "sSupplyPr", "sTax"]
        aligns = ["center", "left", "center", "right", "right", "right", "right"]
        formats = ["", "", "", "#,##0", "#,##0", "#,##0", "#,##0"]
        for k in range(1, rows + 1):
            shaded = k % 4 in (3, 0)
            letter = "c" if shaded else "f"
            y = y0 + (k - 1) * row_h
            for c in range(len(names)):
                extra = {}
                if formats[c]:
                    extra["format"] = formats[c]
                if shaded and self.plain:
                    extra["fill"] = LOWER_SHADE
                self.memo(f"dMemo{names[c]}{k}{letter}", col_x(c), y, COLS[c][1], row_h,
                          f"[{variables[c]}{k}]", aligns[c], **extra)
            self.hline(BOX_X, y + row_h, TABLE_W, 1 if k < rows else 1)
        for i in range(1, len(COLS)):
            self.vline(col_x(i), y0, rows * row_h)
        self.vline(BOX_X, y0, rows * row_h)
        self.vline(BOX_X + TABLE_W, y0, rows * row_h)
        return y0 + rows * row_h

    # --- the sums, the footer amounts, the memo and the two message lines ---
    def foot(self, y0):
        L = self.letter
        y = y0
        self.caption_memo(f"CAP_{L}_SUM", BOX_X, y, col_x(3) - BOX_X, SUM_ROW, "합         계", "center")
        for key, c in (("QtyAmt", 3), ("SupplyAmt", 5), ("TaxAmt", 6)):
            var = {"QtyAmt": "sQuantitySum", "SupplyAmt": "sSupplyPrSum", "TaxAmt": "sTaxSum"}[key]
            self.memo(f"dMemo{L}{key}", col_x(c) + 3, y, COLS[c][1] - 6, SUM_ROW, f"[{var}]", "right",
                      format="#,##0")
        self.rect(BOX_X, y, TABLE_W, SUM_ROW)
        for i in (3, 4, 5, 6):
            self.vline(col_x(i), y, SUM_ROW)
        y += SUM_ROW
        pair = TABLE_W / 4
        cap = 55.0
        for i, (caption, key, fld) in enumerate((("입 금 액", "Deposit", "Deposit"), ("합계금액", "Amount", "Total"),
                                                 ("전 잔 액", "Bremain", "Bremain"), ("현 잔 액", "Cremain", "Cremain"))):
            x = BOX_X + i * pair
            self.caption_memo(f"CAP_{L}_FOOT{i + 1}", x, y, cap, FOOT_ROW, caption, "center")
            self.memo(f"dMemo{L}{key}", x + cap + 3, y, pair - cap - 6, FOOT_ROW, f'[frxTailDataSet1."{fld}"]',
                      "right", format="#,##0")
            self.vline(x + cap, y, FOOT_ROW)
            if i:
                self.vline(x, y, FOOT_ROW)
        self.rect(BOX_X, y, TABLE_W, FOOT_ROW)
        y += FOOT_ROW
        self.caption_memo(f"CAP_{L}_MEMO", BOX_X, y, 40, MEMO_ROW, "메 모", "center")
        self.memo(f"dMemo{L}Memo3", BOX_X + 43, y, 450, MEMO_ROW, '[frxTailDataSet1."Memo3"]', "left")
        self.memo(f"dMemo{L}PrtDate", BOX_X + TABLE_W - 200, y, 197, MEMO_ROW, "출력일시 [Date] [Time]", "right",
                  fontSize=8)
        self.rect(BOX_X, y, TABLE_W, MEMO_ROW)
        self.vline(BOX_X + 40, y, MEMO_ROW)
        y += MEMO_ROW
        self.memo(f"MSG_{L}_1", BOX_X, y, TABLE_W, MSG_ROW, '[frxTailDataSet1."Memo1"]', "left", fontSize=8)
        self.memo(f"MSG_{L}_2", BOX_X, y + MSG_ROW, TABLE_W, MSG_ROW, '[frxTailDataSet1."Memo2"]', "left",
                  fontSize=8)
        return y + 2 * MSG_ROW


def picture(band, name, top):
    band.views.append(f'<picture name="{name}" left="{num(BOX_X + 260)}" top="{num(top)}" width="56.69295"'
                      f' height="56.69295" field="frxSHeadDataset1.DO_MYUNG_STAMP"/>')


def statement(plain, lines):
    fourteen = lines == 14
    row_h = 16.0 if fourteen else 19.0
    upper_colour = RED if fourteen else NAVY
    upper_caption = "(공급자 보관용)" if fourteen else "(공급받는자 보관용)"

    bands = []
    bands.append(Band("PageHeader", "PageHeader1", 31.0 if fourteen else 41.0))

    upper = Copy(plain, "S", upper_colour, upper_caption, UPPER_SHADE if fourteen else LOWER_SHADE)
    gh = Band("GroupHeader", "GroupHeader1", 0, condition="frxBodyDataSet1.GrNo", newPage="true")
    upper.band = gh
    gh.height = upper.head(0)
    upper.flush_lines("SH")
    picture(gh, "pic1", 0)
    bands.append(gh)

    md = Band("MasterData", "MasterData1", row_h, dataset="frxBodyDataSet1")
    upper.band = md
    specs = [("dMemosNo", "sNo", "center", ""), ("dMemoItemName", "ItemName", "left", ""),
             ("dMemosunt", "sunt", "center", ""), ("dMemosQuantity", "sQuantity", "right", "#,##0"),
             ("dMemoUntCost", "UntCost", "right", "#,##0"), ("dMemosSupplyPr", "sSupplyPr", "right", "#,##0"),
             ("dMemosTax", "sTax", "right", "#,##0")]
    for c, (name, fld, align, fmt) in enumerate(specs):
        extra = {"format": fmt} if fmt else {}
        # The fill of the whole cell is the row's shading: the memo spans the column.
        upper.memo(name, col_x(c), 0, COLS[c][1], row_h, f'[frxBodyDataSet1."{fld}"]', align,
                   **extra)
    upper.hline(BOX_X, row_h, TABLE_W)
    for i in range(0, len(COLS) + 1):
        upper.vline(col_x(i) if i < len(COLS) else BOX_X + TABLE_W, 0, row_h)
    upper.flush_lines("MD")
    bands.append(md)

    gf = Band("GroupFooter", "GroupFooter1", 0, header="GroupHeader1")
    upper.band = gf
    gf.height = upper.foot(0) + 2
    upper.flush_lines("SF")
    bands.append(gf)

    lower = Copy(plain, "R", NAVY, "(공급받는자 보관용)", LOWER_SHADE)
    pf = Band("PageFooter", "PageFooter1", 562.0, **({} if fourteen else {"visible": "false"}))
    lower.band = pf
    y0 = 34.0158  # the receiver's copy sits 9 mm lower within its band than the supplier's
    y = lower.head(y0)
    y = lower.variable_rows(y, 14, 16.0)
    lower.foot(y)
    lower.flush_lines("PF")
    picture(pf, "pic2", y0)
    bands.append(pf)

    name = "거래명세서 신형 %d줄 %s" % (lines, "순백지" if plain else "양식지")
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<report name="{name}" font="굴림" fontSize="9">',
           '  <page name="Page1" paper="A4" orientation="portrait" left="8" top="4" right="8" bottom="4"/>']
    out += [b.xml() for b in bands]
    out.append("</report>")
    return name, "\n".join(out) + "\n"


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for plain, lines in ((True, 14), (False, 14), (True, 40), (False, 40)):
        name, text = statement(plain, lines)
        with open(os.path.join(FOLDER, name + ".fr3"), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()

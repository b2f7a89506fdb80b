// The fixed text of Form 3903, one entry per row, trailing blanks included.
// Rows 62 to 64 close the inner box (lines 6, 10, 14), the middle box (after
// lines 7 and 21) and the right box (after line 3).

#include "modules/form3903/form_text.h"

namespace qz {

const FormText& form3903Text() {
  // Widths are part of the data. A full row has 79 characters; rows 8, 9, 10, 17, 23, 55 and 59
  // stop at the rule in column 69, because the amount is printed after them in columns 70 to 79.
  // Rows whose amount goes into a cell are full, and the cell must stay at its column: in row 20
  // the underscores fill columns 55 to 64, in row 21 columns 40 to 49. The mark of rows 39 to 42
  // goes into column 28, between two rules. Count characters, not bytes, when editing: in UTF-8 a
  // box-drawing character takes three bytes.
  static const FormText text{
      /*  1 */ "Form 3903                 │       Moving Expenses        │OMB No. 1545-0062    ",
      /*  2 */ "Department of the Treasury│     Attach to Form 1040.     ├──────┬──────────────",
      /*  3 */ "Internal Revenue Service  │  See separate instructions   │ 1989 │ Seq.No. - 62 ",
      /*  4 */ "──────────────────────────┴──────────────────────────────┴─────┬┴──────────────",
      /*  5 */ "Names as shown on Form 1040                                    │Your SSN       ",
      /*  6 */ "│",
      /*  7 */ "───────────────────────────────────────────────────────────────┴┬───┬──────────",
      /*  8 */ "1   Enter number of miles from your old home to new workplace. .│1  │",
      /*  9 */ "2   Enter number of miles from your old home to old workplace. .│2  │",
      /* 10 */ "3   Subtract line 2 from 1.  Enter result (not < 0). . . . . . .│3  │",
      /* 11 */ "    If line 3 is 35+ miles, complete the rest of this form. If not you may not ",
      /* 12 */ "    take a deduction for moving expenses.  (Does not apply to Armed Forces)    ",
      /* 13 */ "┌───────┬──────────────────────────────────────────────────────────────────────",
      /* 14 */ "│Part I │  Moving Expenses                                                     ",
      /* 15 */ "└───────┴───────────────────────────────────────────────────────┬───┬──────────",
      /* 16 */ "Section A. - Transportation of Houshold Goods                   │   │          ",
      /* 17 */ "4   Transport and storage - household goods and personal effects│4  │",
      /* 18 */ "────────────────────────────────────────────────────────────────┼───┼──────────",
      /* 19 */ "Section B. - Expenses for Moving From Old to New Home           │   │          ",
      /* 20 */ "5   Travel and Lodging not including meals. . . .│5  │__________│   │          ",
      /* 21 */ "6   Total Meals. . . . . . . . . .│6  │__________│   │          │   │          ",
      /* 22 */ "7   Multiply line 6 by 80% (.80). . . . . . . . .│7  │__________│   │          ",
      /* 23 */ "8   Add lines 5 and 7. . . . . . . . . . . . . . . . . . . . . .│8  │",
      /* 24 */ "────────────────────────────────────────────────────────────────┼───┼──────────",
      /* 25 */ "Section C. - Pre-move and Househunting Expenses                 │   │          ",
      /* 26 */ "9   Travel and Lodging not including meals. . . .│9  │__________│   │          ",
      /* 27 */ "10  Total Meals. . . . . . . . . .│10 │__________│   │          │   │          ",
      /* 28 */ "11  multiply line 6 by 80% (.80). . . . . . . . .│11 │__________│   │          ",
      /* 29 */ "12  Add lines 9 and 11. . . . . . . . . . . . . .│12 │          │   │          ",
      /* 30 */ "─────────────────────────────────────────────────┴───┴──────────┤   │          ",
      /* 31 */ "Section D. - Temporary Quarters (for any 30 days in a row after │   │          ",
      /* 32 */ "             getting your job)                                  │   │          ",
      /* 33 */ "13  Travel and Lodging not including meals. . . .│13 │__________│   │          ",
      /* 34 */ "14  Total Meals. . . . . . . . . .│14 │__________│   │          │   │          ",
      /* 35 */ "15  Multiply line 6 by 80% (.80). . . . . . . . .│15 │__________│   │          ",
      /* 36 */ "16  Add lines 13 and 15 . . . . . . . . . . . . .│16 │          │   │          ",
      /* 37 */ "─────────────────────────────────────────────────┼───┼──────────┤   │          ",
      /* 38 */ "Section E. - Qualified Real Estate Expenses      │   │          │   │          ",
      /* 39 */ "17 Expenses of (Check)  a │_│ sell/exchange old  │   │          │   │          ",
      /* 40 */ "                        b │_│ rent/settle lease .│17 │__________│   │          ",
      /* 41 */ "18 Expenses of (Check)  a │_│ buying new home    │   │          │   │          ",
      /* 42 */ "                        b │ │ getting new lease .│18 │          │   │          ",
      /* 43 */ "┌────────┬────────────────┴─┴────────────────────┴───┴──────────┴───┴──────────",
      /* 44 */ "│PART II │Dollar Limitations                                                   ",
      /* 45 */ "└────────┴────────────────────────┬───┬──────────┬───┬──────────┬───┬──────────",
      /* 46 */ "19 Add lines 12 and 16 . . . . . .│19 │__________│   │          │   │          ",
      /* 47 */ "20 Enter smaller, line 19 or $1500               │   │          │   │          ",
      /* 48 */ "   ($750 if married,filing Separately,and at the │   │          │   │          ",
      /* 49 */ "     end of the tax year you lived with your     │   │          │   │          ",
      /* 50 */ "     spouse who also started work the same year).│20 │__________│   │          ",
      /* 51 */ "21 Add lines 17,18 and 20 . . . . . . . . . . . .│21 │__________│   │          ",
      /* 52 */ "22 Enter smaller, line 21 or $3000                              │   │          ",
      /* 53 */ "   ($1500 if married,filing Separately,and at the end of the    │   │          ",
      /* 54 */ "     tax year you lived with your spouse who also started work  │   │          ",
      /* 55 */ "     the same year). . . . . . . . . . . . . . . . . . . . . . .│22 │",
      /* 56 */ "23 Add lines 4,8 and 22. Moving expense deduction. Enter here   │   │          ",
      /* 57 */ "   and on Schedule A (Form 1040), line 19 (Note: any            │   │          ",
      /* 58 */ "   reimbursements your employer made should be included on Form │   │          ",
      /* 59 */ "   W-2. Report that amount on Form 1040, line 7) . . . . . . . .│23 │",
      /* 60 */ "────────────────────────────────────────────────────────────────┴───┴──────────",
      /* 61 */ "For Paperwork Reduction Act Notice, See Instructions.                                                               Form 3903(1989)",
      /* 62 */ "                                  └───┴──────────┤   │          │   │",
      /* 63 */ "                                                 └───┴──────────┤   │          ",
      /* 64 */ "                                                                └───┴──────────",
  };
  // The reference stays good after the call because the table is static: it is neither copied nor
  // rebuilt, and its initialization is guarded by the language should two threads make the first
  // call together. Callers may keep the reference but must not use it during the destruction of
  // static objects at exit, when the table may already be gone. kForm3903 stores the function, not
  // its result, which lets that description be constexpr although the table itself is made at run
  // time; a change of this signature therefore has to fit the formText member as well.
  return text;
}

}  // namespace qz

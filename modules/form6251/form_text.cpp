// The fixed text of Form 6251, one entry per row, trailing blanks included.
// Rows with the amount in the right-hand column are 69 characters long (the
// amount follows in columns 70 to 79); rows with the amount in the inner
// column are 79 long and hold ten blanks in columns 59 to 68 for it. Rows 53
// and 55 keep their places in the table but are never printed: they are
// empty.

#include "modules/form6251/form_text.h"

namespace qz {

const FormText& form6251Text() {
  static const FormText text{
      /*  1 */ "        Form 6251         │   Alternative Minimum Tax   │ OMB No. 1545-0227",
      /*  2 */ "Department of the Treasury│         Individuals         ├──────────────────────",
      /*  3 */ " Internal Revenue Service │Attach to Form 1040 or 1040NR│ 1989 Seq No. 32",
      /*  4 */ "──────────────────────────┴─────────────────────┬───────┴──────────────────────",
      /*  5 */ "Name(s) as shown on Form 1040                   │Your SSN",
      /*  6 */ "│",
      /*  7 */ "────────────────────────────────────────────────┴────────────────┬──┬──────────",
      /*  8 */ "1  Taxable income from form 1040 line 37. (can be negative) . . .│1 │",
      /*  9 */ "2  Net Operating Loss Deducution (Do not enter as a negative) . .│2 │",
      /* 10 */ "3  Add lines 1 and 2. . . . . . . . . . . . . . . . . . . . . . .│3 │",
      /* 11 */ "4  Adjustments: (see line by line instructions)                  └──┤",
      /* 12 */ " a Standard Deduction from Form 1040,line 34 . . . . .│4a│          │▒▒▒▒▒▒▒▒▒▒",
      /* 13 */ " b Personal exemption from Form 1040,line 36 . . . . .│4b│          │▒▒▒▒▒▒▒▒▒▒",
      /* 14 */ " c Medical and dental expense. . . . . . . . . . . . .│4c│          │▒▒▒▒▒▒▒▒▒▒",
      /* 15 */ " d Misc. itemized deduct. from Sch A,line 24 . . . . .│4d│          │▒▒▒▒▒▒▒▒▒▒",
      /* 16 */ " e Taxes from Sch A,line 8 . . . . . . . . . . . . . .│4e│          │▒▒▒▒▒▒▒▒▒▒",
      /* 17 */ " f Refund of taxes . . . . . . . . . . . . . . . . . .│4f│          │▒▒▒▒▒▒▒▒▒▒",
      /* 18 */ " g Interest from Sch A,line 12b. . . . . . . . . . . .│4g│          │▒▒▒▒▒▒▒▒▒▒",
      /* 19 */ " h Other interest adjustments. . . . . . . . . . . . .│4h│          │▒▒▒▒▒▒▒▒▒▒",
      /* 20 */ "                                                      └──┴───────┬──┤",
      /* 21 */ " i Combine lines 4a - 4h. . . . . . . . . . . . . . . . . . . . .│4i│",
      /* 22 */ "                                                                 └──┤▒▒▒▒▒▒▒▒▒▒",
      /* 23 */ " j Depreciation of property in service after 1986. . .│4j│          │▒▒▒▒▒▒▒▒▒▒",
      /* 24 */ " k Circulation,research,experimental expenses         │  │          │▒▒▒▒▒▒▒▒▒▒",
      /* 25 */ "   after 1986. . . . . . . . . . . . . . . . . . . . .│4k│          │▒▒▒▒▒▒▒▒▒▒",
      /* 26 */ " l Mining exploration and development costs           │  │          │▒▒▒▒▒▒▒▒▒▒",
      /* 27 */ "   paid after 1986 . . . . . . . . . . . . . . . . . .│4l│          │▒▒▒▒▒▒▒▒▒▒",
      /* 28 */ " m Long-term contracts entered into after 2/28/86. . .│4m│          │▒▒▒▒▒▒▒▒▒▒",
      /* 29 */ " n Pollution control facilities in service after 1986.│4n│          │▒▒▒▒▒▒▒▒▒▒",
      /* 30 */ " o Installment sales of certain property . . . . . . .│4o│          │▒▒▒▒▒▒▒▒▒▒",
      /* 31 */ " p Adjusted gain or loss . . . . . . . . . . . . . . .│4p│          │▒▒▒▒▒▒▒▒▒▒",
      /* 32 */ " q Certain loss limitations. . . . . . . . . . . . . .│4q│          │▒▒▒▒▒▒▒▒▒▒",
      /* 33 */ " r Tax shelter farm loss . . . . . . . . . . . . . . .│4r│          │▒▒▒▒▒▒▒▒▒▒",
      /* 34 */ " s Passive activity loss . . . . . . . . . . . . . . .│4s│          │▒▒▒▒▒▒▒▒▒▒",
      /* 35 */ " t Beneficiaries of estates and trusts . . . . . . . .│4t│          │▒▒▒▒▒▒▒▒▒▒",
      /* 36 */ "                                                      └──┴───────┬──┤",
      /* 37 */ " u Combine lines 4j - 4t. . . . . . . . . . . . . . . . . . . . .│4u│",
      /* 38 */ "                                                                 └──┤▒▒▒▒▒▒▒▒▒▒",
      /* 39 */ "5  Tax Preference Items: (See line by line instructions)            │▒▒▒▒▒▒▒▒▒▒",
      /* 40 */ " a Appreciated property charitable deduction . . . . .│5a│          │▒▒▒▒▒▒▒▒▒▒",
      /* 41 */ " b Tax-exempt interest from private activity bonds    │  │          │▒▒▒▒▒▒▒▒▒▒",
      /* 42 */ "   issued after 8/7/86 . . . . . . . . . . . . . . . .│5b│          │▒▒▒▒▒▒▒▒▒▒",
      /* 43 */ " c Depletion . . . . . . . . . . . . . . . . . . . . .│5c│          │▒▒▒▒▒▒▒▒▒▒",
      /* 44 */ "                                                      └──┴───────┬──┤",
      /* 45 */ " d Add lines 5a - 5c. . . . . . . . . . . . . . . . . . . . . . .│5d│",
      /* 46 */ "                                                                 └──┤▒▒▒▒▒▒▒▒▒▒",
      /* 47 */ " e Accelerated depreciation of real property  in      │  │          │▒▒▒▒▒▒▒▒▒▒",
      /* 48 */ "   service before 1987 . . . . . . . . . . . . . . . .│5e│          │▒▒▒▒▒▒▒▒▒▒",
      /* 49 */ " f Accelerated depreciation of leased property        │  │          │▒▒▒▒▒▒▒▒▒▒",
      /* 50 */ "   in service before 1987. . . . . . . . . . . . . . .│5f│          │▒▒▒▒▒▒▒▒▒▒",
      /* 51 */ " g Amortization of certified pollution control        │  │          │▒▒▒▒▒▒▒▒▒▒",
      /* 52 */ "   facilities in service before 1987 . . . . . . . . .│5g│          │▒▒▒▒▒▒▒▒▒▒",
      /* 53 */ "",
      /* 54 */ " h Intangible drilling costs . . . . . . . . . . . . .│5h│          │▒▒▒▒▒▒▒▒▒▒",
      /* 55 */ "",
      /* 56 */ "                                                      └──┴───────┬──┤",
      /* 57 */ " i Add lines 5e - 5h. . . . . . . . . . . . . . . . . . . . . . .│5i│",
      /* 58 */ "6  Combine lines 3,4i,4u,5d, and 5k . . . . . . . . . . . . . . .│6 │",
      /* 59 */ "7  Alternative tax net operating loss deduction . . . . . . . . .│7 │",
      /* 60 */ "8  Alternative minimum taxable income. subtract line 6 from 7 . .│8 │",
      /* 61 */ "9  Enter: $40,000.($20,000 if married filing separately;         │  │",
      /* 62 */ "   $30,000 if single or head of household). . . . . . . . . . . .│9 │",
      /* 63 */ "10 Enter: $150,000.($75,000 if married filing separately;        │  │",
      /* 64 */ "   $112,500 if single or head of household) . . . . . . . . . . .│10│",
      /* 65 */ "11 Subtract line 10 from 8. If <=0, enter 0 here and on line 12 .│11│",
      /* 66 */ "12 Multiply line 11 by 25% (.25). . . . . . . . . . . . . . . . .│12│",
      /* 67 */ "13 Subtract line 12 from 9. If <=0 enter 0. . . . . . . . . . . .│13│",
      /* 68 */ "14 Subtract line 13 from 8. If <=0 enter 0 here and on line 15. .│14│",
      /* 69 */ "15 Multiply line 14 by 21% (.21). . . . . . . . . . . . . . . . .│15│",
      /* 70 */ "16 Alternative minimum tax foreign credit (see inst). . . . . . .│16│",
      /* 71 */ "17 tentative minimum tax. (subtract line 15 from 15). . . . . . .│17│",
      /* 72 */ "18 Regular tax before credits minus foreign tax credits(see inst)│18│",
      /* 73 */ "19 Alternative minimum tax (subtract line 18 from 17). Enter on  │  │",
      /* 74 */ "   Form 1040 line 39. If <=0 enter 0. . . . . . . . . . . . . . .│19│",
      /* 75 */ "─────────────────────────────────────────────────────────────────┴──┴──────────",
      /* 76 */ "For Paperwork Reduction Act Notice, See Instructions.                                                               Form 6251(1989)",
  };
  // The reference stays valid after the return only because the table is static: a plain local
  // would be destroyed here and leave the caller with a dangling reference. Later calls skip the
  // initialisation and give the same object, which lives until the program's normal exit. It is
  // const, so callers share one table and lay amounts over what they print, not over the stored
  // rows.
  return text;
}

}  // namespace qz

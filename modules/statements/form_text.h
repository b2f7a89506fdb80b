// The texts of the wage and pension statement listing: the page headings,
// the owner line, and one block per statement type with its title, the
// room it asks for and its amount lines.
#pragma once

#include <span>
#include <string_view>

namespace qz {

inline constexpr std::string_view kSummaryTitle = "W-2 SUMMARY REPORT";
inline constexpr std::string_view kSummaryRule = "====================";
inline constexpr std::string_view kAttachmentTitle = "Attachment to Form 1040 Line 22  -Other Income";
inline constexpr std::string_view kAttachmentRule = "===============================================";
inline constexpr std::string_view kAttachmentSsnLabel = "   SSN:";
inline constexpr std::string_view kOwnerLabel = "W-2's For :";
inline constexpr std::string_view kOwnerRule =
    "----------------------------------------------------------------------";
inline constexpr std::string_view kStatementNumberLabel = "W-2 #";
inline constexpr std::string_view kStatementOfLabel = " of ";
inline constexpr std::string_view kPayerLabel = "From: ";
inline constexpr std::string_view kAmountLineIndent = "    ";

// Slot of a line that is a text alone, with no amount.
inline constexpr int kTextOnly = -1;

// One line of a block: the label and the amount slot printed after it.
// Consecutive lines of the same group are printed together, when the sum of
// the group's amounts is not zero, and each counts one line.
struct AmountLine {
  std::string_view label;
  int slot;
  int group;
};

struct StatementBlock {
  std::string_view title;     // after the statement's numbers
  int roomNeeded;             // lines the block wants left on the page
  std::string_view payer;     // a fixed "From: " text; empty: the payer's name
  bool emptyLineAfterPayer;   // printed, and not counted
  std::span<const AmountLine> lines;
};

// The block of statement type 1 to 12; null for any other type.
const StatementBlock* statementBlock(int type);

}  // namespace qz

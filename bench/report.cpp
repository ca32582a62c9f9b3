/*
 * Turns measurements into printed figures: Median reduces the runs, Fixed formats a number, and
 * Table gathers rows and notes until Print writes them out. The table is not printed earlier
 * because a column's width depends on its widest cell in any row.
 */
#include "bench/report.h"

#include <algorithm>
#include <cstdio>

// Sorts its own copy, so the caller's values keep their order. 4, 1, 3, 2 sorts to 1, 2, 3, 4 and
// gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

Table::Table(std::string title, std::vector<std::string> header) : title_(std::move(title)) {
  rows_.push_back(std::move(header));
}

void Table::Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

void Table::Note(std::string line) { notes_.push_back(std::move(line)); }

void Table::Print() const {
  std::vector<std::size_t> widths;
  for (const auto& row : rows_) {
    if (widths.size() < row.size()) widths.resize(row.size());
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::printf("\n## %s\n\n", title_.c_str());
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    std::string line = "|";
    for (std::size_t c = 0; c < widths.size(); ++c) {
      // A row shorter than the longest one gets empty cells, so every line has the same columns.
      std::string cell = c < rows_[r].size() ? rows_[r][c] : "";
      line += " " + cell + std::string(widths[c] - cell.size(), ' ') + " |";
    }
    std::printf("%s\n", line.c_str());
    if (r == 0) {
      std::string rule = "|";
      // Two dashes more than the width, for the space on either side of a cell.
      for (std::size_t w : widths) rule += std::string(w + 2, '-') + "|";
      std::printf("%s\n", rule.c_str());
    }
  }
  if (!notes_.empty()) std::printf("\n");
  for (const auto& n : notes_) std::printf("%s\n", n.c_str());
  std::fflush(stdout);
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

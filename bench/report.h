// Tables on standard output, and the small statistics behind them.
#ifndef PAGEWISP_BENCH_REPORT_H
#define PAGEWISP_BENCH_REPORT_H

#include <chrono>
#include <string>
#include <vector>

double Median(std::vector<double> values);

// Seconds since construction.
class Stopwatch {
public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
private:
  std::chrono::steady_clock::time_point start_;
};

// A plain-text table: a title, a header row, rows; columns padded to their widest cell.
class Table {
public:
  Table(std::string title, std::vector<std::string> header);
  void Add(std::vector<std::string> row);
  void Note(std::string line);
  void Print() const;
private:
  std::string title_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::string> notes_;
};

std::string Fixed(double value, int decimals);

#endif

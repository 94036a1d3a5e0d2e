#include "store/find_criteria.h"

#include <optional>
#include <set>

#include "store/design_record.h"

namespace tessavar::store {
namespace {

constexpr std::string_view kJoin = " And ";
// The find dialog joins at most seven comparisons; far more than that is not criteria of ours.
constexpr std::size_t kMaxConditions = 200;

// Parses "name='value'" comparisons from pos to the end; true when the whole rest reads as criteria.
// Each quote that could close a value is tried in turn, the earliest that leaves a readable rest wins.
// Starting points already known not to parse are remembered, so a long text cannot take long.
bool ParseFrom(std::string_view text, std::size_t pos, FindCriteria& out, std::string& error,
               std::set<std::size_t>& dead, std::size_t depth) {
  if (depth >= kMaxConditions) {
    error = "查找条件太多。";
    return false;
  }
  std::size_t eq = text.find('=', pos);
  if (eq == std::string_view::npos) {
    error = "查找条件不完整：缺少“=”。";
    return false;
  }
  std::string_view name = text.substr(pos, eq - pos);
  std::optional<std::size_t> field = ColumnIndex(name);
  if (!field) {
    error = "查找条件中的字段“" + std::string(name) + "”不是数据库中的字段。";
    return false;
  }
  if (eq + 1 >= text.size() || text[eq + 1] != '\'') {
    error = "查找条件中字段“" + std::string(name) + "”的值没有用单引号括起来。";
    return false;
  }
  std::size_t open = eq + 1;
  std::string restError;
  for (std::size_t close = text.find('\'', open + 1); close != std::string_view::npos;
       close = text.find('\'', close + 1)) {
    std::string_view value = text.substr(open + 1, close - open - 1);
    std::size_t after = close + 1;
    if (after == text.size()) {
      out.push_back({*field, std::string(value)});
      return true;
    }
    std::size_t next = after + kJoin.size();
    if (text.substr(after, kJoin.size()) == kJoin && !dead.contains(next)) {
      FindCriteria rest;
      if (ParseFrom(text, next, rest, restError, dead, depth + 1)) {
        out.push_back({*field, std::string(value)});
        out.insert(out.end(), rest.begin(), rest.end());
        return true;
      }
      dead.insert(next);
    }
  }
  error = !restError.empty()
              ? restError
              : "查找条件中字段“" + std::string(name) + "”的值缺少结尾的单引号，或其后不是“ And ”。";
  return false;
}

}  // namespace

CriteriaParse ParseFindCriteria(std::string_view text) {
  CriteriaParse result;
  if (text.empty()) {
    result.error = "查找条件是空的。";
    return result;
  }
  std::set<std::size_t> dead;
  if (!ParseFrom(text, 0, result.conditions, result.error, dead, 0)) result.conditions.clear();
  return result;
}

}  // namespace tessavar::store

// The balance records an amount on an account reaches: the account's own
// and those of every group above it ("1.1.05.05" -> "1.1.05.", "1.1.",
// "1."), found through the accounting cards (MAESTRO, kind blank) and their
// APU_DAA. Card look-ups and whole chains are remembered for one posting
// run: each card is sought once, however many lines reach it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace accounting {

class AccountLevels {
 public:
  // `balance_records`: the record count of the period's balance file.
  explicit AccountLevels(uint32_t balance_records) : balance_records_(balance_records) {}

  // True when `code` is an accounting card.
  bool is_account(const std::string& code);

  // The balance record numbers of the code and its groups, the code's own
  // first. Fails with the first code of the chain whose card is missing or
  // whose APU_DAA lies outside the balance file.
  struct Chain {
    std::vector<uint32_t> records;
    std::string missing;  // empty when the chain is whole
  };
  const Chain& chain(const std::string& code);

 private:
  // APU_DAA of the card; nullopt when there is no accounting card.
  std::optional<long long> balance_pointer(const std::string& code);

  uint32_t balance_records_;
  std::unordered_map<std::string, std::optional<long long>> cache_;
  std::unordered_map<std::string, Chain> chains_;
};

}  // namespace accounting

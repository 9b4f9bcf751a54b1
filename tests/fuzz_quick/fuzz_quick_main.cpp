// The quick form of the fuzz targets, for the plain test build (gcc, no libFuzzer): every file of a target's
// seed corpus is fed through the target's entry point, then random mutations of them (bit flips, byte
// changes, cuts, copies, splices and the target's dictionary words) for a few seconds. A target that breaks
// a promise aborts, as under the fuzzer; the seed of the mutations is printed so a failure can be replayed.
//   fuzz_quick NAME CORPUS_DIR SECONDS [DICT_FILE] [SEED]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Each name in the list is pasted into two function names, so the entry points of several targets
// can live side by side in one program. The list is included again below to fill kTargets, so a
// target added there is both declared and selectable.
#define X(name)                                                              \
  extern "C" int FuzzQuick_##name##_TestOneInput(const uint8_t*, size_t); \
  extern "C" int FuzzQuick_##name##_Initialize(int*, char***);
#include "fuzz_quick_targets.h"
#undef X

namespace {

using Bytes = std::vector<uint8_t>;

// The name is what the command line is matched against; init is called once before the first
// input, run once per input.
struct Target {
  const char* name;
  int (*run)(const uint8_t*, size_t);
  int (*init)(int*, char***);
};

constexpr Target kTargets[] = {
#define X(name) {#name, &FuzzQuick_##name##_TestOneInput, &FuzzQuick_##name##_Initialize},
#include "fuzz_quick_targets.h"
#undef X
};

// The fuzzer's own limit on input length in `make fuzz`.
constexpr size_t kMaxLength = 8192;

// Reads through stream-buffer iterators, which skip no whitespace, so the bytes arrive exactly as
// stored. A file that cannot be opened gives an empty input.
Bytes ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Words of a fuzzer dictionary: the quoted part of each line, with \\, \" and \xNN escapes.
std::vector<Bytes> ReadDictionary(const std::string& path) {
  std::vector<Bytes> words;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // Taking the first and the last quote means an escaped quote inside the word needs no special
    // search, and a name before the first quote is ignored.
    const size_t open = line.find('"'), close = line.rfind('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
    Bytes w;
    for (size_t i = open + 1; i < close; ++i) {
      if (line[i] == '\\' && i + 1 < close) {
        // For "\x41b" the two digits after x become the single byte 0x41, i moves onto the last
        // digit, and the loop's own step goes on to b.
        if (line[i + 1] == 'x' && i + 3 < close) {
          w.push_back(static_cast<uint8_t>(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
          i += 3;
        } else {
          w.push_back(static_cast<uint8_t>(line[++i]));
        }
      } else {
        w.push_back(static_cast<uint8_t>(line[i]));
      }
    }
    // An empty word would make a dictionary edit that changes nothing.
    if (!w.empty()) words.push_back(std::move(w));
  }
  return words;
}

// Makes inputs by editing copies of corpus entries. All randomness is drawn through Pick from one
// generator, so a replay needs the same seed, corpus and words: their sizes and order decide what
// each draw selects.
class Mutator {
 public:
  Mutator(const std::vector<Bytes>& corpus, const std::vector<Bytes>& words, uint64_t seed)
      : corpus_(corpus), words_(words), rng_(seed) {}

  Bytes Next() {
    Bytes b = corpus_.empty() ? Bytes{} : corpus_[Pick(corpus_.size())];
    const int edits = 1 + static_cast<int>(Pick(8));
    for (int i = 0; i < edits; ++i) Edit(b);
    // Cut only after all the edits, since several of them make the input longer.
    if (b.size() > kMaxLength) b.resize(kMaxLength);
    return b;
  }

 private:
  // Gives an index in 0..n-1. The zero case is caught first because n - 1 would wrap round to the
  // largest size_t.
  size_t Pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  uint8_t Byte() {
    static constexpr uint8_t kInteresting[] = {0, 1, 0x7f, 0x80, 0xff, '"', '\\', '{', '}', '[', ']', ',', ':',
                                               '\n', '-', '.', 'e', '0', '9', ' '};
    return Pick(2) ? kInteresting[Pick(sizeof kInteresting)] : static_cast<uint8_t>(Pick(256));
  }
  // Draws 0..6, with 6 falling to the default. Edits that need existing bytes, corpus entries or
  // words do nothing without them; inserting still works on an empty input, so it can grow.
  void Edit(Bytes& b) {
    switch (Pick(7)) {
      case 0:
        if (!b.empty()) b[Pick(b.size())] ^= static_cast<uint8_t>(1u << Pick(8));
        break;
      case 1:
        if (!b.empty()) b[Pick(b.size())] = Byte();
        break;
      case 2:
        b.insert(b.begin() + static_cast<long>(Pick(b.size() + 1)), 1 + Pick(4), Byte());
        break;
      case 3:
        if (!b.empty()) {
          // The length is held to what is left after the start: with 10 bytes and at = 7, n is 1
          // to 3.
          const size_t at = Pick(b.size()), n = 1 + Pick(std::min<size_t>(b.size() - at, 16));
          b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
        }
        break;
      case 4:
        if (!b.empty()) {
          const size_t at = Pick(b.size()), n = 1 + Pick(std::min<size_t>(b.size() - at, 64));
          // The part is copied out first, because a vector may not insert a range of its own
          // elements.
          const Bytes part(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
          b.insert(b.begin() + static_cast<long>(Pick(b.size() + 1)), part.begin(), part.end());
        }
        break;
      case 5:
        if (!corpus_.empty()) {
          const Bytes& other = corpus_[Pick(corpus_.size())];
          // Joins the first cut bytes of this input to the tail of another; either piece may be
          // empty.
          const size_t cut = Pick(b.size() + 1), from = Pick(other.size() + 1);
          b.resize(cut);
          b.insert(b.end(), other.begin() + static_cast<long>(from), other.end());
        }
        break;
      default:
        if (!words_.empty()) {
          const Bytes& w = words_[Pick(words_.size())];
          b.insert(b.begin() + static_cast<long>(Pick(b.size() + 1)), w.begin(), w.end());
        }
        break;
    }
  }

  // Held by reference, so both lists must outlive the mutator and stay unchanged while it runs.
  const std::vector<Bytes>& corpus_;
  const std::vector<Bytes>& words_;
  std::mt19937_64 rng_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: fuzz_quick NAME CORPUS_DIR SECONDS [DICT_FILE] [SEED]\n");
    return 2;
  }
  const std::string name = argv[1];
  const Target* target = nullptr;
  for (const Target& t : kTargets)
    if (name == t.name) target = &t;
  if (!target) {
    std::fprintf(stderr, "fuzz_quick: no target '%s'\n", name.c_str());
    return 2;
  }
  // Text that is not a number gives 0, and then only the corpus files are run.
  const double seconds = std::atof(argv[3]);
  const std::string dict = argc > 4 ? argv[4] : "";
  const uint64_t seed = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : std::random_device{}();

  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(argv[2], ec))
    if (e.is_regular_file()) files.push_back(e.path());
  if (ec || files.empty()) {
    std::fprintf(stderr, "fuzz_quick: %s: no corpus files in '%s'\n", name.c_str(), argv[2]);
    return 2;
  }
  // Directory order is unspecified, and the mutator picks entries by index, so a seed repeats its
  // inputs only with a fixed order.
  std::sort(files.begin(), files.end());
  std::vector<Bytes> corpus;
  for (const auto& f : files) corpus.push_back(ReadAll(f));
  const std::vector<Bytes> words = dict.empty() || !std::filesystem::exists(dict) ? std::vector<Bytes>{}
                                                                                   : ReadDictionary(dict);

  target->init(&argc, &argv);
  for (size_t i = 0; i < corpus.size(); ++i) {
    // Named first, so a crash shows which file it was.
    std::fprintf(stderr, "fuzz_quick: %s: %s\n", name.c_str(), files[i].filename().c_str());
    target->run(corpus[i].data(), corpus[i].size());
  }
  std::fprintf(stderr, "fuzz_quick: %s: mutations with seed %llu (pass it as SEED to replay)\n", name.c_str(),
               static_cast<unsigned long long>(seed));
  Mutator mutator(corpus, words, seed);
  long runs = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The clock is read between inputs, so a slow one can carry the run past its end.
  while (std::chrono::steady_clock::now() < end) {
    const Bytes input = mutator.Next();
    target->run(input.data(), input.size());
    ++runs;
  }
  std::printf("fuzz_quick: %s: %zu corpus files and %ld mutated inputs in %.1f s, seed %llu\n", name.c_str(),
              corpus.size(), runs, seconds, static_cast<unsigned long long>(seed));
  return 0;
}

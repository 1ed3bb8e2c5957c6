// A bounded mutation driver for libFuzzer-style targets, for compilers without
// libFuzzer: every seed once as it is, then random mutations of the seeds
// (byte flips, inserts of JSON and framing tokens, deletions, splices) until
// the time is up. A crash or a sanitizer report fails the run; the input that
// caused it is written to "crash-input" first.
//
//   fuzz_target [--seconds N] [--seed S] CORPUS_DIR...
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string current;  // the input under test, kept for the crash report

void write_crash_input(int signal) {
  const int fd = ::open("crash-input", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    (void)::write(fd, current.data(), current.size());
    ::close(fd);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void run(const std::string& input) {
  current = input;
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(current.data()), current.size());
}

std::string mutate(std::string s, const std::vector<std::string>& seeds, std::mt19937_64& rng) {
  static const char* tokens[] = {"{",         "}",           "[",        "]",
                                 "\"",        ":",           ",",        "\\",
                                 "\\u0000",   "\n",          "\r\n",     " ",
                                 "\xff",      "\xc3",        "\xe2\x82", "null",
                                 "true",      "-1",          "1e309",    "18446744073709551616",
                                 "\"event\"", "\"payload\"", "\"url\"",  "\"extensions\"",
                                 "[[[[[[[["};
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < steps; ++i) {
    const std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (rng() % 5) {
      case 0:
        if (!s.empty()) s[at % s.size()] = static_cast<char>(rng());
        break;
      case 1: s.insert(at, tokens[rng() % std::size(tokens)]); break;
      case 2: s.erase(at, rng() % 8); break;
      case 3: {
        const auto& other = seeds[rng() % seeds.size()];
        const std::size_t from = other.empty() ? 0 : rng() % other.size();
        s.insert(at, other.substr(from, rng() % 64));
        break;
      }
      default: s.insert(at, std::string(rng() % 16, static_cast<char>(rng())));
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  std::uint64_t seed = std::random_device{}();
  std::vector<std::string> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (arg == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
    else
      for (const auto& entry : std::filesystem::directory_iterator(arg)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        seeds.push_back(bytes.str());
      }
  }
  if (seeds.empty()) seeds.emplace_back();
  std::fprintf(stderr, "fuzz: %zu seeds, %.0f s, seed %llu\n", seeds.size(), seconds,
               static_cast<unsigned long long>(seed));
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, write_crash_input);

  // The targets log like the program does; keep the run's output readable.
  const int saved_err = ::dup(2);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  ::dup2(null, 2);

  std::mt19937_64 rng(seed);
  std::uint64_t runs = 0;
  for (const auto& s : seeds) run(s), ++runs;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < 64; ++i, ++runs) run(mutate(seeds[rng() % seeds.size()], seeds, rng));
  }
  ::dup2(saved_err, 2);
  std::fprintf(stderr, "fuzz: %llu runs, no crash\n", static_cast<unsigned long long>(runs));
  return 0;
}

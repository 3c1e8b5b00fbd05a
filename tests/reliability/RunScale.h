#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// How long the reliability runs go: fixed defaults for CI, environment variables for longer runs.
namespace reliability {

// True in the address-sanitizer build, where everything runs several times slower.
constexpr bool SanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// A positive count from the environment, or fallback when it is unset or not a positive number.
inline long EnvCount(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return (*end == '\0' && value > 0) ? value : fallback;
}

// A comma-separated list of seeds from the environment, or fallback.
inline std::vector<std::uint64_t> EnvSeeds(const char* name, std::vector<std::uint64_t> fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    std::vector<std::uint64_t> seeds;
    std::string item;
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!item.empty()) seeds.push_back(std::strtoull(item.c_str(), nullptr, 10));
            item.clear();
            if (*p == '\0') break;
        } else {
            item += *p;
        }
    }
    return seeds.empty() ? fallback : seeds;
}

}  // namespace reliability

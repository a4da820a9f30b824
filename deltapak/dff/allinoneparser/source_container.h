// The source container of a firmware release and its image configuration.
//
// Container (little-endian): 4-byte tag "PASS" (44-byte head) or "HEAD" (12-byte head), u32 skip,
// u32 size; after the head and `skip` further bytes come the all-in-one image (`size` bytes),
// then two blobs, each a u32 length of 1..0x9FFFFF followed by that many bytes of ini text: the
// main image configuration and the DSP image configuration.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qn::deltapak {

inline constexpr std::uint32_t kMaxIniBlob = 0x9FFFFF;
inline constexpr int kMaxConfigImages = 256;
// Text values of the configuration count up to this many bytes.
inline constexpr std::size_t kMaxConfigText = 259;

// The addresses as the firmware build writes them: decimal or hex ("0x88000000"), anything from
// INT32_MIN to UINT32_MAX (a negative one held as its 32-bit pattern), empty as 0.
inline constexpr std::int64_t kMinConfigAddress = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int64_t kMaxConfigAddress = std::numeric_limits<std::uint32_t>::max();

struct ImageConfig {
  std::string image_core;
  std::uint32_t image_load_addr = 0;
  std::uint32_t image_exec_addr = 0;
  std::string image_name;
  std::string image_type;
  std::string force_exist;
};

// The two configuration lists of one container.
struct ContainerConfig {
  std::vector<ImageConfig> main;
  std::vector<ImageConfig> dsp;
};

struct UnpackedContainer {
  // Present only when both blobs were extracted and read.
  std::optional<ContainerConfig> config;
};

// Writes the container's all-in-one image to `image_path` and extracts the two configuration
// blobs into "quarnSrc.ini" and "quarn_dspSrc.ini" of `work_dir`. nullopt when the container
// cannot be read, its tag is wrong, it ends before the declared image does, a configuration
// holds a value that is refused (logged, naming `source`), or the image cannot be written. A
// missing or bad configuration blob leaves `config` empty and the unpack still succeeds.
std::optional<UnpackedContainer> UnpackSourceContainer(const std::filesystem::path& source,
                                                       const std::filesystem::path& image_path,
                                                       const std::filesystem::path& work_dir);

// Reads [image0]..[image255] of an image configuration file up to the first section whose
// image_core is empty; nullopt when the file does not exist or holds a refused value, which is
// logged naming the file as `shown_as` (its path when empty).
std::optional<std::vector<ImageConfig>> LoadImageConfig(const std::filesystem::path& path,
                                                        const std::string& shown_as = {});

struct NameModeEntry {
  std::string name;
  std::uint32_t mode = 0;
};

// The DSP names in list order, then the main names that do not contain ".img".
std::vector<NameModeEntry> BuildImageNameTable(const ContainerConfig& config);

}  // namespace qn::deltapak

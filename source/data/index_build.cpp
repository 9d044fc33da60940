/*
 * Builds the tags into a temporary file in the target's folder, syncs it, then renames it onto the
 * target's name; on any failure the temporary file is removed and the error returned.
 */
#include "data/index_build.h"

#include <memory>

#include "port/file.h"
#include "port/path.h"

namespace maint {

xb::Status BuildIndexFile(xb::DbfTable* table, const std::string& index,
                          const std::vector<xb::TagSpec>& tags,
                          const std::function<void(size_t tag)>& on_tag) {
  const std::string target = xb::port::ResolveCase(index);
  const std::string dir = xb::port::DirName(target);
  const std::string tmp = dir.empty() ? kMakeIndiceTmp : dir + "/" + kMakeIndiceTmp;
  if (xb::port::Exists(target)) XB_RETURN_IF_ERROR(xb::port::RemoveFile(target));

  size_t next = 0;
  auto announce_until = [&](size_t share) {
    while (on_tag && next < tags.size() && next <= share) on_tag(next++);
  };
  announce_until(0);
  xb::ProgressFn progress = [&](uint64_t done, uint64_t total) {
    // With 4 tags, done = 50 of total = 100 gives share 2, so tags 0 to 2 are announced; each is
    // announced only once because next only grows.
    if (total > 0) announce_until(static_cast<size_t>(done * tags.size() / total));
  };
  xb::Status s = xb::CdxFile::Create(tmp, table, tags, progress);
  if (s.ok()) {
    std::unique_ptr<xb::port::File> f;
    s = xb::port::File::Open(tmp, xb::port::Access::kReadWrite, &f);
    if (s.ok()) s = f->Sync();
  }
  if (s.ok()) s = xb::port::RenameFile(tmp, target);
  if (!s.ok()) {
    if (xb::port::Exists(tmp)) xb::port::RemoveFile(tmp);
    return s;
  }
  // Announces the tags that progress never reached, for example when total stayed 0.
  announce_until(tags.size());
  return xb::Status::Ok();
}

}  // namespace maint

#include "dataset/data_source.h"

#include <algorithm>

#include "dataset/dataset.h"
#include "port/path.h"

namespace xb {

DataSource::~DataSource() {
  // Datasets normally outlive nothing here, but a form that forgets to close one
  // must not leave a table locked.
  for (Dataset* d : std::vector<Dataset*>(datasets_)) d->Close();
}

void DataSource::CloseProcess(const std::string& process) {
  for (Dataset* d : std::vector<Dataset*>(datasets_)) {
    if (port::EqualsNoCase(d->process, process)) d->Close();
  }
}

void DataSource::CloseAll() {
  for (Dataset* d : std::vector<Dataset*>(datasets_)) d->Close();
}

std::string DataSource::Resolve(const std::string& file) const {
  std::string native = port::NativePath(file);
  if (!directory.empty() && !native.empty() && native[0] != '/') {
    std::string dir = port::NativePath(directory);
    if (dir.back() != '/') dir += '/';
    native = dir + native;
  }
  return port::ResolveCase(native);
}

void DataSource::Attach(Dataset* d) { datasets_.push_back(d); }

void DataSource::Detach(Dataset* d) {
  datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), d), datasets_.end());
}

}  // namespace xb

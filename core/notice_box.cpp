/*
 * Keeps a chain of boxes per thread: each object becomes the innermost and puts the former one
 * back when it ends, so objects must end in reverse order of creation.
 */
#include "core/notice_box.h"

namespace {

thread_local ScopedNoticeBox* innermost = nullptr;

}  // namespace

ScopedNoticeBox::ScopedNoticeBox(std::function<void(const std::string&)> box)
    : box_(std::move(box)), outer_(innermost) {
  innermost = this;
}

ScopedNoticeBox::~ScopedNoticeBox() {
  innermost = outer_;
}

bool ScopedNoticeBox::show(const std::string& text) {
  // An innermost object with an empty function gives false; the outer ones are not tried.
  if (innermost == nullptr || !innermost->box_) return false;
  innermost->box_(text);
  return true;
}

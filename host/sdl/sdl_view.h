// How the sdl back end shows the device screen in its window: enlarged (or
// reduced) to fill the window with its aspect kept and centred, black
// around it. A whole-number factor is drawn with plain pixel copies so the
// picture stays sharp; other factors are filtered. Pointer positions map
// back to the device pixel under them. No SDL here, so the arithmetic can
// be tested on its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace host {

struct WindowView {
  int deviceWidth = 0, deviceHeight = 0;  // the device screen
  int x = 0, y = 0;                       // where the picture starts in the window
  int width = 0, height = 0;              // the picture's size in the window
  int factor = 0;                         // the whole-number factor, 0 when the scale is not whole

  bool empty() const { return width <= 0 || height <= 0 || deviceWidth <= 0 || deviceHeight <= 0; }

  // The first window column (row) that shows device column x (row y).
  int windowX(int dx) const { return x + int((int64_t(dx) * width + deviceWidth - 1) / deviceWidth); }
  int windowY(int dy) const { return y + int((int64_t(dy) * height + deviceHeight - 1) / deviceHeight); }

  // The device pixel under a window position; false when the position is
  // outside the picture (the coordinates are then clamped to its edge).
  bool toDevice(int wx, int wy, int& dx, int& dy) const {
    if (empty()) {
      dx = dy = 0;
      return false;
    }
    const int64_t rx = int64_t(wx) - x, ry = int64_t(wy) - y;
    const bool inside = rx >= 0 && ry >= 0 && rx < width && ry < height;
    dx = int(std::clamp<int64_t>(rx, 0, width - 1) * deviceWidth / width);
    dy = int(std::clamp<int64_t>(ry, 0, height - 1) * deviceHeight / height);
    return inside;
  }
};

// The view of a device screen in a window of the given size.
inline WindowView fitView(int deviceWidth, int deviceHeight, int windowWidth, int windowHeight) {
  WindowView v;
  v.deviceWidth = deviceWidth;
  v.deviceHeight = deviceHeight;
  if (deviceWidth <= 0 || deviceHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return v;
  // Width-bound when windowWidth / deviceWidth <= windowHeight / deviceHeight.
  if (int64_t(windowWidth) * deviceHeight <= int64_t(windowHeight) * deviceWidth) {
    v.width = windowWidth;
    v.height = int(int64_t(windowWidth) * deviceHeight / deviceWidth);
  } else {
    v.height = windowHeight;
    v.width = int(int64_t(windowHeight) * deviceWidth / deviceHeight);
  }
  v.width = std::max(v.width, 1);
  v.height = std::max(v.height, 1);
  if (v.width % deviceWidth == 0 && v.height % deviceHeight == 0 &&
      v.width / deviceWidth == v.height / deviceHeight) {
    v.factor = v.width / deviceWidth;
  }
  v.x = (windowWidth - v.width) / 2;
  v.y = (windowHeight - v.height) / 2;
  return v;
}

// The size a window opens at on a desktop whose usable area is given: the
// device screen times the largest whole factor that fits, or the device
// screen reduced to fit when not even the factor 1 does. Frame sizes are
// what the window's decorations take around it.
inline void openingSize(int deviceWidth, int deviceHeight, int usableWidth, int usableHeight, int frameWidth,
                        int frameHeight, int& width, int& height) {
  width = deviceWidth;
  height = deviceHeight;
  const int w = usableWidth - std::max(frameWidth, 0), h = usableHeight - std::max(frameHeight, 0);
  if (deviceWidth <= 0 || deviceHeight <= 0 || w <= 0 || h <= 0) return;
  const int factor = std::min(w / deviceWidth, h / deviceHeight);
  if (factor >= 1) {
    width = deviceWidth * factor;
    height = deviceHeight * factor;
    return;
  }
  const WindowView v = fitView(deviceWidth, deviceHeight, w, h);
  width = v.width;
  height = v.height;
}

// A message box's text broken into lines of at most `columns` characters
// (UTF-8 sequences count as one), at spaces, or after a '/' in a long path,
// or anywhere in a word longer than a line; the system's box does not break
// lines itself and would grow past the screen. Line ends already in the
// text stay.
inline std::string wrapLines(const std::string& text, size_t columns) {
  if (columns < 8) columns = 8;
  auto glyphs = [](const std::string& s, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < to; ++i) n += (uint8_t(s[i]) & 0xC0) != 0x80;
    return n;
  };
  std::string out;
  size_t lineStart = 0;  // in `out`
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\n') {
      out += '\n';
      lineStart = out.size();
      ++i;
      continue;
    }
    if (text[i] == ' ' && out.size() == lineStart) {
      ++i;  // no blank opens a line
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    const size_t have = glyphs(out, lineStart, out.size());
    const size_t word = glyphs(text, i, end);
    const size_t gap = have > 0 ? 1 : 0;
    if (have + gap + word <= columns) {
      if (gap) out += ' ';
      out.append(text, i, end - i);
      i = end;
      while (i < text.size() && text[i] == ' ') ++i;
      continue;
    }
    if (have > 0 && word <= columns) {
      out += '\n';
      lineStart = out.size();
      continue;
    }
    // A word longer than what is left: as much as fits here, broken after
    // its last '/' that fits when there is one.
    size_t room = columns - have - gap, take = i, count = 0, lastSlash = 0;
    while (take < end && count < room) {
      size_t next = take + 1;
      while (next < end && (uint8_t(text[next]) & 0xC0) == 0x80) ++next;
      if (text[take] == '/') lastSlash = next;
      take = next;
      ++count;
    }
    if (lastSlash > i && take < end) take = lastSlash;
    if (take == i) {
      out += '\n';
      lineStart = out.size();
      continue;
    }
    if (gap) out += ' ';
    out.append(text, i, take - i);
    i = take;
    if (i < end) {
      out += '\n';
      lineStart = out.size();
    } else {
      while (i < text.size() && text[i] == ' ') ++i;
    }
  }
  return out;
}

}  // namespace host

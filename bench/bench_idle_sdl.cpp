// The least an SDL program with a 10 ms timer can do: a window, a timer
// deadline every 10 ms, and waiting for the next one with nothing else to
// do. With --frames it also draws and shows a 480 x 640 frame every fifth
// deadline, as the idle program's colour field does at its frame rate.
// bench/idle_wakeups.sh measures how often it wakes and how much CPU it
// takes, beside the idle program. It ends on SIGINT or SIGTERM (SDL's own
// handlers turn them into a quit event) or after the seconds given.
//
//   bench_idle_sdl [--frames] [SECONDS]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  bool frames = false;
  double seconds = 3600.0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0) frames = true;
    else seconds = std::atof(argv[i]);
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bench_idle_sdl: %s\n", SDL_GetError());
    return 1;
  }
  constexpr int kWidth = 480, kHeight = 640;
  SDL_Window* window = SDL_CreateWindow("idle", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, 0);
  SDL_Renderer* renderer = window && frames ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                                      kWidth, kHeight)
                                  : nullptr;
  if (!window || (frames && !texture)) {
    std::fprintf(stderr, "bench_idle_sdl: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  std::vector<uint16_t> pixels(size_t(kWidth) * kHeight);
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  auto next = Clock::now() + std::chrono::milliseconds(10);
  long timers = 0;
  bool running = true;
  while (running && Clock::now() < end) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) running = false;
    // Sleep to the deadline: the fewest wake-ups a 10 ms timer allows.
    std::this_thread::sleep_until(next);
    ++timers;
    next += std::chrono::milliseconds(10);
    if (next < Clock::now()) next = Clock::now() + std::chrono::milliseconds(10);
    if (texture && timers % 5 == 0) {
      const uint32_t f = uint32_t(timers / 5);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          pixels[size_t(y) * kWidth + x] = uint16_t(((x * 31 / kWidth) << 11) | (((y + f) % 64) << 5) | ((f / 2) % 32));
      SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 2);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    }
  }
  std::fprintf(stderr, "bench_idle_sdl: %ld timer deadlines\n", timers);
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

// The framework services the application object owns.
#pragma once

#include "krf/krf_audio.h"
#include "krf/krf_controls.h"
#include "krf/krf_database.h"
#include "krf/krf_font_manager.h"
#include "krf/krf_form_handler.h"
#include "krf/krf_graphics.h"
#include "krf/krf_highscores.h"
#include "krf/krf_load_screen.h"
#include "krf/krf_metrics.h"
#include "krf/krf_minimise.h"
#include "krf/krf_object.h"
#include "krf/krf_resource.h"
#include "krf/krf_ui.h"

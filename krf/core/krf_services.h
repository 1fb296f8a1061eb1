// The framework services the application object owns.
#pragma once

#include "krf/services/krf_audio.h"
#include "krf/services/krf_controls.h"
#include "krf/services/krf_database.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_highscores.h"
#include "krf/graphics/krf_load_screen.h"
#include "krf/core/krf_metrics.h"
#include "krf/services/krf_minimise.h"
#include "krf/core/krf_object.h"
#include "krf/services/krf_resource.h"
#include "krf/services/krf_ui.h"

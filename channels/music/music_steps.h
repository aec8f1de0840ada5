#pragma once
// The steps of the music channel's sections, each defined in the file of its section,
// that the channel's dispatch table names.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "channels/frame/list_step.h"
#include "channels/frame/quality_list.h"
#include "channels/frame/rows.h"
#include "channels/frame/site.h"

class ChannelStep;

// Site {1}: its steps in the order the section tests their labels.
inline constexpr size_t baidu_music_step_count = 23;
extern const StepDef baidu_music_steps[baidu_music_step_count];

// Site {2}: its steps in the order the section tests their labels. Its page jump
// "{2}[step32]()" also serves lists of other sites whose links end in "=" + page.
inline constexpr size_t qq_music_step_count = 11;
extern const StepDef qq_music_steps[qq_music_step_count];

// Site {3}: its steps in the order the section tests their labels.
inline constexpr size_t xiami_music_step_count = 19;
extern const StepDef xiami_music_steps[xiami_music_step_count];

// Site {4}: its own steps; its section also holds the shared steps below.
void yuanchuang_home(ChannelStep& step, const StepInput& in);
void yuanchuang_list(ChannelStep& step, const StepInput& in);
void yuanchuang_page_jump(ChannelStep& step, const StepInput& in);
void yuanchuang_search(ChannelStep& step, const StepInput& in);
void yuanchuang_song(ChannelStep& step, const StepInput& in);
void yuanchuang_quality_list(ChannelStep& step, const StepInput& in);
void keyword_lyrics(ChannelStep& step, const StepInput& in);
void yuanchuang_home_page(ChannelStep& step, const StepInput& in);
// What site {5} takes from site {4}: the text from skip bytes after the first `from` up to
// the first `to` (both found from the start; empty when either is missing), and the one MP3
// offer of a quality list, its length asked once (a failed request gives 0).
std::string text_span(std::string_view text, std::string_view from, int skip, std::string_view to);
FileOffer standard_mp3_offer(std::string address);
// The page a list step cuts: in mode 1 entry_url of the entry fetched in the charset (and
// kept to be stored), in other modes the page on show; nothing when the step was ended.
std::optional<ListPage> read_list_page(ChannelStep& step, const StepInput& in, Charset charset);

// Site {5}: its steps in the order the section tests their labels.
inline constexpr size_t wo99_step_count = 7;
extern const StepDef wo99_steps[wo99_step_count];

// Site {6}: its steps in the order the section tests their labels.
inline constexpr size_t kuwo_music_step_count = 20;
extern const StepDef kuwo_music_steps[kuwo_music_step_count];

// Site {7}: its steps in the order the section tests their labels.
inline constexpr size_t yiting_music_step_count = 12;
extern const StepDef yiting_music_steps[yiting_music_step_count];

// Local music (site {0}).
void local_top_list(ChannelStep& step, const StepInput& in);
void local_pick_files(ChannelStep& step, const StepInput& in);
void local_pick_folder(ChannelStep& step, const StepInput& in);
void local_file_list(ChannelStep& step, const StepInput& in);
void local_folder_list(ChannelStep& step, const StepInput& in);
void local_file(ChannelStep& step, const StepInput& in);
void local_quality_list(ChannelStep& step, const StepInput& in);
// The row of a file: its name without its last extension, and its entry.
Row local_file_row(std::string_view path);
// The folder's files of the three kinds (.mp3, then .wma, then .wav, letter case ignored),
// each kind in the order the file system gives; the folder ends in "/".
std::vector<std::string> local_folder_files(std::string_view folder);

// The favourites and recent views ({100}, {101}).
void music_view_list(ChannelStep& step, const StepInput& in);
void music_view_search(ChannelStep& step, const StepInput& in);
// One saved line as a row of the views: display name, entry and the columns singer, source
// and the relative play time.
Row music_view_row(std::string_view line);

// The shared steps of section {4}: the file actions of the quality rows and the
// link-resolving command.
void music_play_file(ChannelStep& step, const StepInput& in);
void music_download_file(ChannelStep& step, const StepInput& in);
void music_copy_file_address(ChannelStep& step, const StepInput& in);
void music_resolve_link(ChannelStep& step, const StepInput& in);

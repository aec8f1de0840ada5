#!/usr/bin/env bash
# Makes the program's sounds in its folder: the cues sound/*.wav, tones made with sox, and
# the recorded chime Sound/Clock/{hour,minute,Integral}/*.mp3, spoken by tessarin-say with
# espeak-ng's Mandarin voice and encoded with lame.
# Usage: make-sounds.sh <tessarin-say> <program folder>
set -euo pipefail
say=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tone() { sox -q -n -r 44100 -b 16 -c 1 "$@"; }

# ------------------------------------------------------------------ cues
cues=$work/cues
mkdir -p "$cues"
tone "$cues/click.wav" synth 0.025 sine 2200 fade 0 0.025 0.02 vol 0.5
tone "$cues/a.wav" synth 0.08 sine 880 fade 0.005 0.08 0.02
tone "$cues/b.wav" synth 0.14 sine 1320 fade 0.005 0.14 0.08
sox -q "$cues/a.wav" "$cues/b.wav" "$cues/finish.wav"
tone "$cues/pass.wav" synth 0.12 sine 660-990 fade 0.005 0.12 0.05 vol 0.6
tone "$cues/hide.wav" synth 0.22 sine 1200-400 fade 0.005 0.22 0.08 vol 0.6
for f in 784 659 523; do tone "$cues/e$f.wav" synth 0.12 sine $f fade 0.005 0.12 0.04; done
sox -q "$cues/e784.wav" "$cues/e659.wav" "$cues/e523.wav" "$cues/esit.wav"
tone "$cues/notice.wav" synth 0.6 pluck 1046 fade 0 0.6 0.3
for f in 523 659 784 1046; do tone "$cues/d$f.wav" synth 0.07 sine $f fade 0.005 0.07 0.02; done
sox -q "$cues/d523.wav" "$cues/d659.wav" "$cues/d784.wav" "$cues/d1046.wav" "$cues/download.wav"
tone "$cues/s1.wav" synth 0.06 sine 1046 fade 0.005 0.06 0.02
tone "$cues/gap.wav" trim 0 0.05
sox -q "$cues/s1.wav" "$cues/gap.wav" "$cues/s1.wav" "$cues/save.wav"
tone "$cues/tick.wav" synth 0.04 square 1500 fade 0 0.04 0.03 vol 0.3
tone "$cues/tock.wav" synth 0.04 square 1000 fade 0 0.04 0.03 vol 0.3
tone "$cues/gap2.wav" trim 0 0.2
sox -q "$cues/tick.wav" "$cues/gap2.wav" "$cues/tock.wav" "$cues/countdown.wav"
tone "$cues/lose.wav" synth 0.35 square 300-150 fade 0 0.35 0.15 vol 0.3
mkdir -p "$program/sound"
for cue in click finish pass hide esit notice download save countdown lose; do
  cp "$cues/$cue.wav" "$program/sound/$cue.wav"
done

# ----------------------------------------------------------- recorded chime
digits=(零 一 二 三 四 五 六 七 八 九)
# 0 to 59 as spoken: 十, 十二, 二十, 三十五.
number() {
  local n=$1
  if ((n < 10)); then
    echo "${digits[n]}"
  elif ((n < 20)); then
    ((n == 10)) && echo "十" || echo "十${digits[n % 10]}"
  elif ((n % 10 == 0)); then
    echo "${digits[n / 10]}十"
  else
    echo "${digits[n / 10]}十${digits[n % 10]}"
  fi
}
# An hour of the clock: two o'clock is 两点.
hour() { ((${1} == 2)) && echo "两" || number "$1"; }

spoken=$work/spoken
mkdir -p "$spoken"
lines=$work/lines.txt
: > "$lines"
add() { printf '%s\t%s\n' "$spoken/$1.wav" "$2" >> "$lines"; }
add Integral_Now "现在时刻"
for h in $(seq 0 23); do
  add "hour_$h" "$(hour "$h")点"
  add "Integral_$h" "$(hour "$h")点整"
done
add minute_0 "整"
for m in $(seq 1 59); do
  if ((m < 10)); then add "minute_$m" "零$(number "$m")分"; else add "minute_$m" "$(number "$m")分"; fi
done
"$say" < "$lines"

for folder in hour minute Integral; do mkdir -p "$program/Sound/Clock/$folder"; done
while IFS=$'\t' read -r wav _; do
  name=$(basename "$wav" .wav)
  folder=${name%%_*}
  file=${name#*_}
  # Silence at both ends trimmed, so that hour and minute follow each other closely.
  sox -q "$wav" "$work/trimmed.wav" silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse pad 0.05 0.05
  lame --quiet -m m -b 48 "$work/trimmed.wav" "$program/Sound/Clock/$folder/$file.mp3"
done < "$lines"

// Short tones for a move, a capture, a check and the end of the game, made
// with Web Audio: no sound files to fetch.
let context = null;

const TONES = {
  move: [[520, 0.06]],
  capture: [[330, 0.05], [250, 0.07]],
  check: [[700, 0.07], [880, 0.09]],
  end: [[440, 0.12], [330, 0.12], [262, 0.2]],
};

export function play(kind) {
  const tones = TONES[kind];
  if (!tones) return;
  context ??= new AudioContext();
  let t = context.currentTime;
  for (const [freq, len] of tones) {
    const osc = context.createOscillator();
    const gain = context.createGain();
    osc.frequency.value = freq;
    gain.gain.setValueAtTime(0.15, t);
    gain.gain.exponentialRampToValueAtTime(0.001, t + len);
    osc.connect(gain).connect(context.destination);
    osc.start(t);
    osc.stop(t + len);
    t += len;
  }
}

// The evaluation bar: White's share of the winning chances, from White's
// view whoever is to move.
import { winPercent } from '../marks.js';
import { scoreText } from '../position.js';

export class EvalBar {
  constructor(el) {
    this.el = el;
    this.black = el.querySelector('.black-part');
    this.text = el.querySelector('.eval-text');
  }

  // White's end of the bar beside White's side of the board: at the bottom
  // (at the left under a narrow board) unless the board is flipped.
  orient(orientation) {
    this.el.classList.toggle('flipped', orientation === 'black');
  }

  // score: side to move's view; white: whether White is to move.
  show(score, white) {
    if (!score) {
      this.el.dataset.white = '';
      this.black.style.flexBasis = '50%';
      this.text.textContent = '';
      this.el.setAttribute('aria-valuenow', '50');
      this.el.setAttribute('aria-valuetext', 'no evaluation');
      return;
    }
    const whiteScore = white ? score : { kind: score.kind, value: -score.value };
    const share = score.kind === 'mate' && score.value === 0 ? (white ? 0 : 100) : winPercent(whiteScore);
    this.el.dataset.white = share.toFixed(1);
    this.black.style.flexBasis = `${100 - share}%`;
    const text = scoreText(score, white);
    // One decimal fits the bar; the panel has the full score.
    this.text.textContent = score.kind === 'mate' ? text : (Number(text) > 0 ? '+' : '') + Number(text).toFixed(1);
    this.el.setAttribute('aria-valuenow', share.toFixed(0));
    this.el.setAttribute('aria-valuetext', `${text} for White`);
  }
}

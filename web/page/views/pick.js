// A click on anything carrying a tree node's data-id picks that node.
export function onNodeClick(el, onPick) {
  el.addEventListener('click', (e) => {
    const id = e.target.closest('[data-id]')?.dataset.id;
    if (id) onPick(Number(id));
  });
}

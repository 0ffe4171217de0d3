// The gallery (gallery.html, over page.js): every reveal and closing with its poster, a frame the
// build took of it halfway through, and its name, in a grid under the show; a click plays that
// kind alone in the picture above, and its link opens the full show with it.
"use strict";

(() => {
  const kKinds = [
    ["reveal", ["interleaved columns", "interleaved rows", "stretch down", "stretch up",
                "stretch from the middle", "clock wipe", "blinds", "slide up", "rolling fold",
                "alternating bars", "corner quadrants"]],
    ["closing", ["columns", "rows", "fade to black", "through white", "through the negative"]],
  ];
  const list = document.createElement("ol");
  list.id = "gallery";
  list.setAttribute("aria-label", "Every reveal and closing");
  for (const [kind, labels] of kKinds) {
    labels.forEach((label, i) => {
      const number = i + 1;
      const item = document.createElement("li");
      const button = document.createElement("button");
      button.type = "button";
      button.dataset.kind = kind;
      button.dataset.number = String(number);
      const poster = new Image(320, 240);
      poster.src = `posters/${kind}-${number}.png`;
      poster.alt = "";
      poster.loading = "lazy";
      const name = document.createElement("span");
      name.className = "name";
      name.textContent = `${kind} ${number}: ${label}`;
      button.append(poster, name);
      button.addEventListener("click", () => {
        document.getElementById("stage").scrollIntoView({ block: "nearest" });
        window.uvraPage.playKind(kind, number);
      });
      const full = document.createElement("a");
      full.href = `index.html?${kind}=${number}`;
      full.textContent = "the full show";
      item.append(button, full);
      list.append(item);
    });
  }
  document.body.append(list);
})();

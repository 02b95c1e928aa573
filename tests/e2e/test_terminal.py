"""The real terminal: glyphs, colours, keys, the size notice and giving the terminal back."""

// The resources library carries the compiled-in templates and pictures.

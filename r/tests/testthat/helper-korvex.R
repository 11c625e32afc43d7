# Helpers of the package's tests: runs of the korvex command line on the same graph (the program
# named by KORVEX_PROGRAM, else korvex on the PATH), the shared data folder (KORVEX_DATA) and the
# bundled example. Tests that need one of them skip, saying so, when it is absent.

korvex_program <- function() {
  program <- Sys.getenv("KORVEX_PROGRAM", Sys.which("korvex"))
  if (!nzchar(program) || !file.exists(program)) {
    skip("the korvex program is absent (set KORVEX_PROGRAM)")
  }
  program
}

data_file <- function(...) {
  data <- Sys.getenv("KORVEX_DATA", "")
  if (!nzchar(data) || !dir.exists(data)) skip("the shared data folder is absent (set KORVEX_DATA)")
  file.path(data, ...)
}

example_file <- function(name) {
  system.file("extdata", "yeast-collins2007", name, package = "korvex", mustWork = TRUE)
}

# The groups the command line writes for graph (a file) around queries (NULL: --all), each a
# character vector of names (or of vertex numbers, for a numbered graph file), in file order.
command_line_groups <- function(graph, gamma, mu = NULL, queries = NULL, min_size = 1,
                                engine = "fast", extra = character()) {
  program <- korvex_program()
  output <- tempfile(fileext = ".txt")
  on.exit(unlink(output))
  arguments <- c("--quiet", "--gamma", format(gamma, digits = 17), "--min-size", min_size,
                 "--engine", engine, "--output", output, extra)
  if (!is.null(mu)) arguments <- c(arguments, "--mu", format(mu, digits = 17))
  arguments <- c(arguments, if (is.null(queries)) "--all" else rbind("--query", queries))
  status <- system2(program, c(arguments, graph), stdout = FALSE, stderr = FALSE)
  stopifnot(status == 0)
  lines <- readLines(output)
  lapply(strsplit(lines, " ", fixed = TRUE), identity)
}

# x with its attributes dropped: the groups alone.
bare <- function(groups) {
  attributes(groups) <- NULL
  groups
}

# The lines of a labelled edge list as a data frame of two character columns.
read_edges <- function(path) {
  read.table(path, header = FALSE, colClasses = "character", na.strings = character(),
             comment.char = "", quote = "")[, 1:2]
}

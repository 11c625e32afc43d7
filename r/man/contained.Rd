\name{contained}
\alias{contained}
\title{Sets that another set contains}
\description{
The containment check of the tarnic program on a list of sets: every set that is a subset of
another, with the lowest such other set. Equal sets contain each other.
}
\usage{
contained(sets)
}
\arguments{
\item{sets}{a list of vectors of labels (names or numbers); repeated labels in a set are one
  member.}
}
\value{
A data frame with the columns \code{subset} and \code{container}: indices into \code{sets}, from
1, one row for each set that is contained in another.
}
\examples{
contained(list(c(1, 2, 3), c(7, 8), c(2, 3)))
}
